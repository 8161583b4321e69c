// The display program's settings while it runs: the one place each value of
// "MirovexA.cfg" lives in memory, for every window that shows or uses it.
// A window reads here and follows changed(); none keeps a copy of its own to
// write back later, so a choice made in one window (the toolbar's menu, a
// hotkey) is what every other window shows. The file stays what is stored:
// each key is written when it changes (at once, or once a value being
// dragged settles), and the save at exit writes them all.
#pragma once

#include "common/settings/settingsfile.h"

#include <QObject>
#include <QString>
#include <QTimer>

namespace mirovex::settings {

class Model : public QObject {
    Q_OBJECT
public:
    // When a change reaches the disk.
    enum class Store {
        Now,         // in the same action, as a command's key is
        WhenSettled, // once the value stops changing (a slider dragged, a
                     // run of zoom keys): one write for the whole run
    };

    int value(const IntKey& k) const { return file().read(k); }
    bool value(const BoolKey& k) const { return file().read(k); }
    quint32 value(const ColourKey& k) const { return file().read(k); }
    QString value(const StringKey& k) const { return file().read(k); }

    // Stores the value and, when it differs from the one held, tells every
    // window through changed().
    void set(const IntKey& k, int v, Store store = Store::Now);
    void set(const BoolKey& k, bool v, Store store = Store::Now);
    void set(const ColourKey& k, quint32 v, Store store = Store::Now);
    void set(const StringKey& k, const QString& v, Store store = Store::Now);

    // Writes what waits to settle now (a drag ended, the program closes).
    void settle();
    // How long a value may rest before it counts as settled: longer than a
    // held key's first repeat, so a held zoom key writes once.
    static constexpr int kSettleMs = 800;

signals:
    // `key` is the key's name as the key table spells it.
    void changed(const QString& key);

private:
    friend Model& model();
    Model();
    SettingsFile file() const;
    void store(SettingsEdit& edit, const char* key, bool differs, Store store);

    QTimer settleTimer_;
    bool waiting_ = false;
};

// The one model of the program.
Model& model();

// Whether the name a changed() signal carries is that of `k`.
template <class Key>
bool isKey(const QString& name, const Key& k)
{
    return name.compare(QLatin1String(k.key), Qt::CaseInsensitive) == 0;
}

} // namespace mirovex::settings
