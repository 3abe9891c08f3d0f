#pragma once

#include "mppi/core/iface/GraphRscMixin.h"

namespace editorpics
{

// The editor's picture table, generated at build time from resources/editor/pictures.txt: row i is
// picture number i, with its resource name and hot point.
extern const mppi::GraphRscMixinPicRef pic_ref_arr[];
extern const int                       pic_ref_nbr;

}  // namespace editorpics
