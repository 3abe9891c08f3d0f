#pragma once

namespace zel::txt::unicode
{

// What may happen at the position after a character.
// A fixed type: callers may mark untouched array slots with a number outside the actions.
enum LineBreakAction : int
{
    LineBreakAction_DIRECT = 0,
    LineBreakAction_INDIRECT,            // only after a space
    LineBreakAction_COMBINING_INDIRECT,  // combining mark after a space
    LineBreakAction_COMBINING_PROHIBITED,
    LineBreakAction_PROHIBITED,
    LineBreakAction_EXPLICIT,  // hard break

    LineBreakAction_NBR_ELT
};

}  // namespace zel::txt::unicode
