// Frames of a PipeWire video stream (a screen cast handed over by the
// desktop's portal, or any video source node), in shared memory: BGRx or
// BGRA, asked for by name, since a stream offering any format never links.
//
// Frames come as the producer makes them (a still screen sends none). The
// newest one is held, the others go back to the producer at once, so a
// reader always gets the latest picture and never a queue of old ones; it is
// copied straight out of the producer's buffer into the reader's frame.
#pragma once

#include <QImage>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QString>

#include <atomic>
#include <memory>

namespace mirovex::platform {

class PipeWireStream : public QObject {
    Q_OBJECT
public:
    explicit PipeWireStream(QObject* parent = nullptr);
    ~PipeWireStream() override;
    PipeWireStream(const PipeWireStream&) = delete;
    PipeWireStream& operator=(const PipeWireStream&) = delete;

    // Connects to a PipeWire daemon and to a node of it. `fd` is a remote
    // handed over by the portal (taken over, closed with the stream) or -1
    // for the user's own daemon; the node is named by its id, or by its
    // node.name when the id is 0. False, with error(), when the daemon
    // cannot be reached; a node that never links ends the stream later.
    bool open(int fd, quint32 node, const QString& nodeName = {});
    void close();
    bool isOpen() const;
    // How long a stream may take to link before it counts as ended
    // (10 s unless set); applies to the next open().
    void setLinkTimeout(int ms);
    QString error() const;

    // Frames arrived since open(), counted as they come (also those that
    // were replaced by a newer one before anyone read them).
    quint64 framesReceived() const;
    // A number that changes with each new picture.
    quint64 generation() const;
    // The size of the stream's pictures; empty before the format is agreed.
    QSize frameSize() const;
    // The pointer on the picture, from the stream's cursor data; false
    // when the stream sends none or the pointer is off the picture.
    bool pointer(QPoint* at) const;

    // Copies `rect` of the newest picture (in its pixels) into `dst`
    // (32-bit, `dstStride` bytes a line); what lies beyond the picture is
    // painted black. False when no picture has arrived yet.
    bool copy(const QRect& rect, uchar* dst, qsizetype dstStride) const;
    // The newest picture as a copy (tests, screenshots); null before one.
    QImage snapshot() const;

signals:
    // A new picture is waiting, or the pointer moved. Sent once until it is
    // handled, however many pictures arrive meanwhile.
    void frameArrived();
    // The stream stopped for good (the producer went away, the format was
    // refused, the daemon closed); the last picture stays readable.
    void ended(const QString& why);

public:
    struct Impl;

private:
    std::unique_ptr<Impl> d;
};

} // namespace mirovex::platform
