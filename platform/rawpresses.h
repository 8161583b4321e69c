// Pointer button presses anywhere on the screen, seen without a grab: the
// window under the pointer still gets each press. XInput 2 raw events on a
// connection of our own; raw events carry no position, so the pointer is
// asked where it is as soon as the press is read.
#pragma once

#include <QObject>
#include <QPoint>

#include <memory>

namespace mirovex::platform {

class RawPresses : public QObject {
    Q_OBJECT
public:
    explicit RawPresses(QObject* parent = nullptr);
    ~RawPresses() override;
    // False without XInput 2 (or without a display): nothing is reported,
    // and the caller falls back to a grab of its own.
    bool ok() const;

signals:
    // Button 1 left, 3 right; `root` in root coordinates.
    void pressed(int button, QPoint root);

private:
    void readEvents();
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace mirovex::platform
