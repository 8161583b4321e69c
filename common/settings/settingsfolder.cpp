#include "common/settings/settingsfolder.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace mirovex {

QString withTrailingSlash(QString path)
{
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QString computeSettingsFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty())
        base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString folder = withTrailingSlash(base) + QStringLiteral("Mirovex");
    QDir().mkpath(folder); // failure is tolerated, see the header
    return withTrailingSlash(folder);
}

const QString& settingsFolder()
{
    static const QString folder = computeSettingsFolder();
    return folder;
}

QString settingsPath(const QString& bareName) { return settingsFolder() + bareName; }

QString defaultImageFolder()
{
    // The documents folder as the desktop names it (XDG_DOCUMENTS_DIR in
    // user-dirs.dirs), else ~/Documents.
    QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty())
        documents = QDir::homePath() + QStringLiteral("/Documents");
    const auto same = [](const QString& a, const QString& b) {
        return QDir::cleanPath(QFileInfo(a).absoluteFilePath()) == QDir::cleanPath(QFileInfo(b).absoluteFilePath());
    };
    // Never the settings folder: a reset there must not meet a presenter's
    // pictures.
    if (!same(documents, settingsFolder()) && QDir().mkpath(documents))
        return withTrailingSlash(documents);
    return withTrailingSlash(QDir::homePath());
}

} // namespace mirovex
