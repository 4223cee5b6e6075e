/*
 * Holds the one current hook, none at first; setting another hands back the old, so a caller can
 * mute showing and restore it afterwards.
 */
#include "labelfile/read_hook.h"

#include <utility>

#include "pc/state.h"

namespace labelfile {

namespace {

LabelReadHook labelReadHook = nullptr;
pc::InitialState readHookState(labelReadHook);

}  // namespace

LabelReadHook SetLabelReadHook(LabelReadHook hook) { return std::exchange(labelReadHook, hook); }

bool LabelsReadAreShown() { return labelReadHook != nullptr; }

void ShowLabelRead() {
  if (labelReadHook != nullptr) labelReadHook();
}

}  // namespace labelfile
