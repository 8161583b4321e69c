// A second writer process for the tests of concurrent and interrupted writes:
//   settings_writer FILE PREFIX COUNT
// writes keys PREFIX0..PREFIX<COUNT-1> one commit each, printing "ready" first
// so the parent can time a kill;
//   settings_writer --picture FOLDER BASE NUMBER replace|next
// saves a large numbered PNG there and stops half way through writing it,
// printing "paused", until it is killed.
#include "common/atomicfile.h"
#include "common/picture/numberedsave.h"
#include "common/settings/settingsfile.h"

#include <QCoreApplication>
#include <QImage>
#include <QRandomGenerator>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <unistd.h>

namespace {

int pausedPicture(int argc, char** argv)
{
    if (argc != 6)
        return 2;
    QCoreApplication app(argc, argv);
    // Noise does not compress: the file is several megabytes.
    QImage noise(1600, 1200, QImage::Format_RGB32);
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<quint32*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x)
            line[x] = QRandomGenerator::global()->generate();
    }
    mirovex::setWriteHookForTests([](const QString&) {
        std::puts("paused");
        std::fflush(stdout);
        for (;;)
            ::pause();
    });
    const mirovex::picture::NumberedRequest request{
        QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), std::atoi(argv[4]),
        mirovex::picture::FileType::Png,
        std::strcmp(argv[5], "replace") == 0 ? mirovex::picture::WhenTaken::Replace : mirovex::picture::WhenTaken::NextNumber};
    if (!mirovex::picture::saveNumbered(noise, request, &app, [](const mirovex::picture::SaveOutcome&) {}))
        return 1;
    mirovex::picture::waitForNumberedSaves();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && std::strcmp(argv[1], "--picture") == 0)
        return pausedPicture(argc, argv);
    if (argc != 4)
        return 2;
    const QString path = QString::fromLocal8Bit(argv[1]);
    const std::string prefix = argv[2];
    const int count = std::atoi(argv[3]);
    std::puts("ready");
    std::fflush(stdout);
    int failed = 0;
    for (int i = 0; i < count; ++i) {
        const std::string key = prefix + std::to_string(i);
        if (!mirovex::SettingsEdit(path).setInt("Options", key.c_str(), i).commit())
            ++failed;
    }
    return failed == 0 ? 0 : 1;
}
