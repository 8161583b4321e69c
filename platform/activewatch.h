// Follows the window the window manager calls active (_NET_ACTIVE_WINDOW on
// the root), as it changes.
#pragma once

#include <QObject>
#include <QRect>

#include <cstdint>
#include <memory>
#include <optional>

namespace mirovex::platform {

class ActiveWindowWatch : public QObject {
    Q_OBJECT
public:
    explicit ActiveWindowWatch(QObject* parent = nullptr);
    ~ActiveWindowWatch() override;

signals:
    void changed(std::uint32_t window);

private:
    struct Filter;
    std::unique_ptr<Filter> filter_;
};

// Where a window is on the root, its window manager frame included (the
// top-level ancestor's rectangle); nothing for a window that is gone.
std::optional<QRect> frameRect(std::uint32_t window);

} // namespace mirovex::platform
