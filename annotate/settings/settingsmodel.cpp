/*
 * Compares two snapshots of the settings group by group so the Model announces only the groups an
 * edit changed. edit, set and replace all run through edit: it copies the values, applies the
 * change, then emits changed once for each group that differs.
 */
#include "annotate/settings/settingsmodel.h"

namespace mirovex::notel {

std::vector<Aspect> differences(const MainSettings& a, const MainSettings& b)
{
    std::vector<Aspect> out;
    const auto mark = [&](bool differs, Aspect aspect) {
        if (differs)
            out.push_back(aspect);
    };
    // mark runs once per group and in the enum's order, so changing mrezaX and curved yields
    // Curved then Grid.
    mark(a.imageSavePath != b.imageSavePath || a.imageName != b.imageName || a.imageCounter != b.imageCounter ||
             a.imgType != b.imgType,
         Aspect::QuickSave);
    mark(a.selectType != b.selectType || a.fullDesk != b.fullDesk, Aspect::Selection);
    mark(a.chfPanel != b.chfPanel || a.fPanel != b.fPanel || a.fIkona != b.fIkona || a.fMenu != b.fMenu ||
             a.rt != b.rt,
         Aspect::Look);
    mark(a.minimalistic != b.minimalistic, Aspect::Layout);
    mark(a.smooth != b.smooth, Aspect::Smooth);
    mark(a.curved != b.curved, Aspect::Curved);
    mark(a.mrezaX != b.mrezaX || a.mrezaY != b.mrezaY || a.mrezaBarva != b.mrezaBarva, Aspect::Grid);
    mark(a.clearOn != b.clearOn, Aspect::ClearOn);
    mark(a.hideSek != b.hideSek || a.untilFokus != b.untilFokus || a.hideMdwn != b.hideMdwn, Aspect::AutoHide);
    mark(a.rbmb != b.rbmb, Aspect::Mouse);
    mark(a.fallLeft != b.fallLeft || a.fallTop != b.fallTop || a.fall != b.fall, Aspect::Panel);
    mark(a.stamp != b.stamp || a.stampBack != b.stampBack || a.velikost != b.velikost || a.tiskLevo != b.tiskLevo ||
             a.tiskTop != b.tiskTop,
         Aspect::Stamps);
    return out;
}

Model::Model(const MainSettings& initial) : values_(initial) {}

void Model::edit(const std::function<void(MainSettings&)>& change)
{
    const MainSettings before = values_;
    change(values_);
    // The values are already changed when a listener runs, so reading get() gives the new ones; an
    // edit that changes nothing emits nothing.
    for (const Aspect a : differences(before, values_))
        emit changed(a);
}

void Model::replace(const MainSettings& next)
{
    // Through edit, so replacing with identical values announces nothing.
    edit([&](MainSettings& s) { s = next; });
}

} // namespace mirovex::notel
