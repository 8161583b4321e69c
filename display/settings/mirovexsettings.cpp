/*
 * Supplies the machine-dependent defaults and the table of every key in the main settings file,
 * and copies all those keys into a pending edit. addEveryKey walks keyTable and writes each key's
 * current value, whatever its variant type. The three keys whose defaults depend on the machine go
 * through spotLightPremer, imageSavePath and qsImageSavePath, so the file receives the same value
 * a reader would get.
 */
#include "display/settings/mirovexsettings.h"

#include "common/settings/settingsfolder.h"

#include <string_view>
#include <type_traits>

namespace mirovex::settings {

QString mainFilePath() { return settingsPath(kMainFile); }

int spotLightPremer(const SettingsFile& file, int primaryWidth)
{
    // The default is an eighth of the primary display's width and never below 1: a width of 1920
    // gives 240, and a width of 0 or 7 gives 1.
    const int def = std::max(1, primaryWidth / 8);
    const int v = file.readInt(key::spotLightPremer.section, key::spotLightPremer.key, def);
    // A stored value below the key's minimum of 1, such as 0, falls back to the computed default.
    return v >= key::spotLightPremer.min ? v : def;
}

namespace {
QString folderKey(const SettingsFile& file, const StringKey& k)
{
    const QString v = file.read(k, QString());
    // An empty or whitespace-only stored path counts as unset and gives the default image folder.
    return v.trimmed().isEmpty() ? defaultImageFolder() : v;
}
} // namespace

QString imageSavePath(const SettingsFile& file) { return folderKey(file, key::imageSavePath); }
QString qsImageSavePath(const SettingsFile& file) { return folderKey(file, key::qsImageSavePath); }

const std::vector<AnyKey>& keyTable()
{
    // Built once; the order here is the order in which keys are added to the edit.
    static const std::vector<AnyKey> table{
        // The save at exit, in its order.
        key::velikostLevo, key::velikostGor, key::optAutohide, key::samozagon, key::imgCounter, key::optAutohideagain, key::dynamicCursor, key::configLoad,
        key::oznaciCurrent, key::opScaleValue, key::opPikaValue, key::opKrizValue, key::opKrizVelikosr, key::opSencaValue, key::showSendOne, key::prosojenBar,
        key::displayDaf, key::imageSavePath, key::imageCounter, key::qsImageSavePath, key::qsImageCounter, key::imageName, key::hotKey, key::cbBeep,
        // Those written when they change.
        key::displayOptions, key::animation, key::selectDotColor, key::selectCrossColor, key::on2C, key::spotLightPremer, key::spotLightIdx, key::swapColorIdx,
        key::sivaSkala, key::colorIsolation, key::spotLight, key::swapColors, key::panelImgColor, key::preview, key::fslikaL, key::fSLikaT, key::slikaVisina,
        key::fSirina, key::fVisina, key::mainFormX, key::mainFormY, key::toolBarAutoStart, key::monitorAutoStart, key::envNotice, key::fullFrames,
        key::captureBackend, key::screenCastToken, key::autoStartMirror, key::selectMonitor, key::sourceMonitor, key::prvizagonMonitorja, key::optX, key::optY,
        key::fgridX, key::fgridY, key::transp, key::sew, key::configSelectArea, key::cursorCurrent};
    return table;
}

void addEveryKey(SettingsEdit& edit, const SettingsFile& current, int primaryWidth)
{
    for (const AnyKey& any : keyTable()) {
        // Compares key names by their text, not by pointer, to pick out the keys whose defaults
        // need the current file or the display width.
        std::visit(
            [&](const auto& k) {
                using K = std::decay_t<decltype(k)>;
                if constexpr (std::is_same_v<K, StringKey>) {
                    if (std::string_view(k.key) == key::imageSavePath.key)
                        edit.set(k, settings::imageSavePath(current));
                    else if (std::string_view(k.key) == key::qsImageSavePath.key)
                        edit.set(k, settings::qsImageSavePath(current));
                    else
                        edit.set(k, current.read(k));
                } else if constexpr (std::is_same_v<K, IntKey>) {
                    if (std::string_view(k.key) == key::spotLightPremer.key)
                        edit.set(k, settings::spotLightPremer(current, primaryWidth));
                    else
                        edit.set(k, current.read(k));
                } else {
                    edit.set(k, current.read(k));
                }
            },
            any);
    }
}

} // namespace mirovex::settings
