/*
 * Holds the running program's settings. Each set() fills an edit of the main file, and store()
 * either commits it at once or commits it in memory, marks it as waiting and starts a single-shot
 * timer. changed() goes out only when the new value differs from the one read before the commit.
 * settle() runs on the timer's timeout or when called, and acts only while a delayed store waits.
 */
#include "display/settings/settingsmodel.h"

#include "display/settings/mirovexsettings.h"

namespace mirovex::settings {

Model& model()
{
    static Model* one = new Model; // lives as long as the program's windows
    return *one;
}

Model::Model()
{
    settleTimer_.setSingleShot(true);
    settleTimer_.setInterval(kSettleMs);
    connect(&settleTimer_, &QTimer::timeout, this, &Model::settle);
}

SettingsFile Model::file() const { return SettingsFile(mainFilePath()); }

void Model::store(SettingsEdit& edit, const char* key, bool differs, Store how)
{
    if (how == Store::Now) {
        edit.commit();
    } else {
        edit.commitInMemory();
        waiting_ = true;
        // Starting a timer that is already running restarts it, which pushes the write back:
        // values set 100 ms apart settle 800 ms after the last one.
        settleTimer_.start();
    }
    if (differs)
        emit changed(QString::fromLatin1(key));
}

void Model::set(const IntKey& k, int v, Store how)
{
    SettingsEdit edit(mainFilePath());
    edit.set(k, v);
    store(edit, k.key, value(k) != v, how);
}

void Model::set(const BoolKey& k, bool v, Store how)
{
    SettingsEdit edit(mainFilePath());
    edit.set(k, v);
    store(edit, k.key, value(k) != v, how);
}

void Model::set(const ColourKey& k, quint32 v, Store how)
{
    SettingsEdit edit(mainFilePath());
    edit.set(k, v);
    store(edit, k.key, value(k) != (v & 0xFFFFFF), how);
}

void Model::set(const StringKey& k, const QString& v, Store how)
{
    SettingsEdit edit(mainFilePath());
    edit.set(k, v);
    store(edit, k.key, value(k) != v, how);
}

void Model::settle()
{
    settleTimer_.stop();
    if (!waiting_)
        return;
    waiting_ = false;
    restoreHeldCopy(mainFilePath());
}

} // namespace mirovex::settings
