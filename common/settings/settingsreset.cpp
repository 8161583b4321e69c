#include "common/settings/settingsreset.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace mirovex {

const QStringList& ownSettingsFiles()
{
    static const QStringList names{
        // The display program.
        QStringLiteral("MirovexA.cfg"), QStringLiteral("MirovexGR.cfg"), QStringLiteral("MirovexHOT.cfg"),
        QStringLiteral("fssAutoStart.idx"), QStringLiteral("progset.cfg"), QStringLiteral("ozad.obj"),
        QStringLiteral("color.cld"), QStringLiteral("colorx.cld"),
        // The annotation program.
        QStringLiteral("NotelA.cfg"), QStringLiteral("NotelB.cfg"), QStringLiteral("NotelC.cfg"),
        QStringLiteral("NotelD.cfg"), QStringLiteral("NotelHOT.cfg"), QStringLiteral("PenvaleB.cfg"),
        QStringLiteral("SviA.obj"), QStringLiteral("SviB.obj"), QStringLiteral("SviC.obj"), QStringLiteral("Mar.obj"),
        QStringLiteral("Kva.obj"), QStringLiteral("Kan.obj"), QStringLiteral("Crt.obj"), QStringLiteral("Kro.obj"),
        QStringLiteral("Pus.obj"), QStringLiteral("txt201.obj"), QStringLiteral("ind101.obj"),
        QStringLiteral("cbbar.obj"), QStringLiteral("Mirovex_graphic.jpg"),
        // Both: the text dialog's state.
        QStringLiteral("txt502.obj"), QStringLiteral("txt503.obj"), QStringLiteral("txt504.obj"),
        QStringLiteral("txt505.obj"), QStringLiteral("txt506.obj"), QStringLiteral("txt507.obj")};
    return names;
}

bool isOwnSettingsFile(const QString& name)
{
    if (ownSettingsFiles().contains(name))
        return true;
    // While one of them is rewritten it may stand, for a moment, as
    // "<name>.XXXXXX" or ".<name>.XXXXXX" (see common/atomicfile.h); a
    // killed writer can leave that behind.
    static const QRegularExpression temporary(QStringLiteral("^\\.?(.+)\\.[A-Za-z0-9]{6}$"));
    const QRegularExpressionMatch m = temporary.match(name);
    return m.hasMatch() && ownSettingsFiles().contains(m.captured(1));
}

bool isResettableFolder(const QString& folder)
{
    return QFileInfo(folder).isDir() && QDir(QDir(folder).canonicalPath()).dirName() == QLatin1String("Mirovex");
}

bool removeSettingsFiles(const QString& folder)
{
    if (!isResettableFolder(folder))
        return false;
    const QDir dir(folder);
    bool ok = true;
    // NoSymLinks: a link named like ours is not ours to follow.
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot);
    for (const QFileInfo& f : files) {
        if (isOwnSettingsFile(f.fileName()) && !QFile::remove(f.absoluteFilePath()))
            ok = false;
    }
    return ok;
}

} // namespace mirovex
