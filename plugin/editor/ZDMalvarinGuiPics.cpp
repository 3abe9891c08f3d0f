#include "editor/ZDMalvarinGui.h"

#include <iterator>

namespace
{

// The rows tvx-editorpics writes into the build folder from resources/editor/pictures.txt, so the
// table and the pictures it names come from the same lines.
constexpr mppi::GraphRscMixinPicRef editor_pic_rows[] = {
#include "EditorPicRows.inc"
};
static_assert(std::size(editor_pic_rows) == ZDMalvarinGui::NBR_PIC,
              "pictures.txt and the editor disagree on the number of pictures");

}  // namespace

const mppi::GraphRscMixinPicRef (&ZDMalvarinGui::_pic_ref_arr)[NBR_PIC] = editor_pic_rows;
