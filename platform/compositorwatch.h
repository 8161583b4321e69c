// Follows the compositing manager: it owns the _NET_WM_CM_S<screen>
// selection, and XFixes tells every change of that selection's owner, so a
// compositor starting or stopping while our windows show is known at once.
#pragma once

#include <QObject>

#include <memory>

namespace mirovex::platform {

class CompositorWatch : public QObject {
    Q_OBJECT
public:
    explicit CompositorWatch(QObject* parent = nullptr);
    ~CompositorWatch() override;
    bool running() const { return running_; }

signals:
    void changed(bool running);

private:
    struct Filter;
    void check();
    std::unique_ptr<Filter> filter_;
    bool running_ = false;
};

} // namespace mirovex::platform
