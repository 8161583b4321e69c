#include "tests/support/desktop.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QProcess>

namespace mirovex::test {

bool xdotool(const QStringList& args)
{
    QProcess p;
    p.start(QStringLiteral("xdotool"), args);
    return p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

QString programOutput(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // The program may be asking us (a clipboard this process owns): go on
    // answering while it runs, or both wait for each other until the end.
    QElapsedTimer waited;
    waited.start();
    while (!p.waitForFinished(10) && p.state() != QProcess::NotRunning && !waited.hasExpired(10000)) {
        if (QCoreApplication::instance())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

void ColourStripes::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    for (int i = 0; i < 8; ++i)
        p.fillRect(i * width() / 8, 0, width() / 8 + 1, height(), QColor::fromHsv(i * 45, 200, 230));
    p.fillRect(width() / 3, height() / 3, width() / 3, height() / 3, Qt::white);
}

} // namespace mirovex::test
