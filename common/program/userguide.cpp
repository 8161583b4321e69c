/*
 * Finds the user guide: the first existing regular file out of the installed README and a fallback
 * path, or the README path fixed in the build.
 */
#include "common/program/userguide.h"

#include <QDir>
#include <QFileInfo>

namespace mirovex {

QString findUserGuide(const QString& programDir, const QString& buildFallback)
{
    // cleanPath folds the "..": "/usr/lib/mirovex" becomes "/usr/share/mirovex/README.md".
    const QString installed = QDir::cleanPath(programDir + QStringLiteral("/../../share/mirovex/README.md"));
    for (const QString& candidate : {installed, buildFallback}) {
        if (!candidate.isEmpty() && QFileInfo(candidate).isFile())
            return candidate;
    }
    return {};
}

QString sourceUserGuide()
{
    return QStringLiteral(MIROVEX_SOURCE_DIR "/README.md");
}

} // namespace mirovex
