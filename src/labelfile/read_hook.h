// How the labels read reach the screen: the layer above sets a hook that the reader, and a
// mailing list as it is read, call after each label.
#pragma once

namespace labelfile {

// Called after each label read, so the layer above shows it. Work without a screen sets
// none, and a seek to a later label reads without showing the labels it passes.
using LabelReadHook = void (*)();
LabelReadHook SetLabelReadHook(LabelReadHook hook);  // returns the hook it replaces
// Whether the labels read are shown (a hook is set): the program is on the screen.
bool LabelsReadAreShown();
void ShowLabelRead();  // calls the hook, when one is set

}  // namespace labelfile
