#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mqtt_topics/grid_model.h"
#include "mqtt_topics/grid_rows.h"

namespace tessera {

class MessagePrompter;

// The system clipboard of the editing grids: blocks of cells as tab-separated text, what
// spreadsheets copy and paste. Rows end with CR LF; a cell holding a tab, a line break or a
// quote is quoted with its quotes doubled, as spreadsheets do. Only the shown columns take
// part; the row buttons keep their own clipboard, which carries hidden columns too.

// A block of data rows and shown columns; shown columns are counted by their place in the
// display (0 is the first shown data column).
struct GridBlock {
    std::size_t first_row = 1;
    std::size_t last_row = 1;
    std::size_t first_shown = 0;
    std::size_t last_shown = 0;
};

std::string grid_block_text(const GridModel& grid, const GridBlock& block);

// Tab-separated text as rows of cells; one line break at the end is no extra row.
std::vector<std::vector<std::string>> parse_tab_separated(std::string_view text);

enum class GridPasteOutcome {
    Pasted,    // the grid changed
    Declined,  // the user answered No to message 1100
    Refused,   // the block does not fit, or holds values its cells refuse (message shown)
    Empty,     // nothing to paste
};

// Pastes tab-separated text at a cell, row by row and column by column over the shown columns
// from there (a cell in column 0 starts at the first shown column). A block that would run
// past the last row (1188) or the last shown column (1189) is refused with an error and
// changes nothing. A check box or QoS cell takes only what its editor could produce
// (topic_values.h: "TRUE" is ticked, "1000" refused); a refused cell refuses the whole paste
// with one error box that lists the refused cells by row and column. When a cell it writes
// already holds data (more than blanks; a check box only when ticked), question 1100 is asked
// once for the whole paste.
GridPasteOutcome Grid_Paste_Block(GridModel& grid, GridCell at, std::string_view text,
                                  MessagePrompter& prompter);

namespace grid_clipboard_message {
inline constexpr int kPastLastRow = 1188;
inline constexpr int kPastLastColumn = 1189;
}  // namespace grid_clipboard_message

}  // namespace tessera
