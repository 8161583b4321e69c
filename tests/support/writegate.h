// Holds chosen file writes half way, so a test can start a second save while
// the first one is still being written. Every write goes through
// common/atomicfile, which calls the hook on its writing thread.
#pragma once

#include "common/atomicfile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace mirovex::test {

class WriteGate {
public:
    // Holds the writes of files with these bare names until release().
    explicit WriteGate(std::set<QString> names) : names_(std::move(names))
    {
        setWriteHookForTests([this](const QString& path) {
            std::unique_lock<std::mutex> lock(m_);
            if (!names_.count(QFileInfo(path).fileName()))
                return;
            ++held_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
        });
    }
    // Lets every held write go on; the hook is gone once none is in it.
    ~WriteGate()
    {
        release();
        setWriteHookForTests(nullptr);
    }
    WriteGate(const WriteGate&) = delete;
    WriteGate& operator=(const WriteGate&) = delete;

    // Waits until `n` writes are held, handling this thread's events
    // meanwhile (the save may start from one).
    bool waitForHeld(int n, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            {
                std::unique_lock<std::mutex> lock(m_);
                if (changed_.wait_for(lock, std::chrono::milliseconds(10), [&] { return held_ >= n; }))
                    return true;
            }
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        }
    }
    void release()
    {
        std::lock_guard<std::mutex> lock(m_);
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex m_;
    std::condition_variable changed_;
    std::set<QString> names_;
    int held_ = 0;
    bool open_ = false;
};

} // namespace mirovex::test
