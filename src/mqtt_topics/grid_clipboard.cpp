/*
 * Converts blocks of grid cells to tab-separated text and back, for the system clipboard.
 * grid_block_text turns a block of data rows and shown columns into text, quoting cells as
 * spreadsheets do. parse_tab_separated turns such text into rows of cells. Grid_Paste_Block parses
 * the text and checks, in this order, that the block fits, that every value is accepted, and
 * whether the user agrees to overwrite existing data. It writes to the GridModel only after every
 * check has passed, so a refused or declined paste changes no cell.
 */
#include "mqtt_topics/grid_clipboard.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "common/prompter.h"
#include "common/text.h"
#include "mqtt_topics/topic_table.h"
#include "mqtt_topics/topic_values.h"

namespace tessera {

namespace {

// Plain cells go out unchanged; the others are wrapped in quotes with inner quotes doubled, so a"b
// becomes "a""b".
void append_cell(std::string& out, std::string_view text) {
    if (text.find_first_of("\t\r\n\"") == std::string_view::npos) {
        out += text;
        return;
    }
    out += '"';
    for (const char c : text) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

// Blank text counts as empty. A check box counts only when its trimmed text reads as ticked, so an
// unticked box is not overwritten data.
bool holds_data(const GridModel& grid, std::size_t row, std::size_t column) {
    const std::string& text = grid.cell(row, column);
    if (grid.column(column).editor == CellEditor::CheckBox) return is_checked(trim(text));
    return !trim(text).empty();
}

// A refusal box lists this many cells, then how many more there are.
constexpr std::size_t kListedCells = 10;
constexpr int kMoreCells = 1166;  // "... and %1 more"

// The column as the user sees it named: its header caption, else its field name.
MessageText column_caption(const GridModel& grid, std::size_t column) {
    const GridColumn& look = grid.column(column);
    // A negative header_message means the column has no caption, so its field name is shown as it
    // stands.
    return look.header_message >= 0 ? MessageText(look.header_message) : MessageText(words_as_they_stand(look.name));
}

}  // namespace

std::string grid_block_text(const GridModel& grid, const GridBlock& block) {
    const std::vector<std::size_t>& shown = grid.shown_data_columns();
    // Rows must lie within 1..last_row, and shown indexes must refer to entries of
    // shown_data_columns; anything else throws before any text is built.
    if (block.first_row < 1 || block.last_row > grid.last_row() || block.first_row > block.last_row ||
        block.first_shown > block.last_shown || block.last_shown >= shown.size()) {
        throw std::out_of_range("grid block out of range");
    }
    std::string out;
    for (std::size_t r = block.first_row; r <= block.last_row; ++r) {
        for (std::size_t s = block.first_shown; s <= block.last_shown; ++s) {
            if (s > block.first_shown) out += '\t';
            append_cell(out, grid.cell(r, shown[s]));
        }
        // Every row ends with CR LF, the last one too. The parser ignores that final break, so the
        // text parses back into the same rows.
        out += "\r\n";
    }
    return out;
}

std::vector<std::vector<std::string>> parse_tab_separated(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // Because the loop runs only while text remains, a final line break starts no extra row, and
    // empty text gives no rows at all.
    while (i < n) {
        std::vector<std::string> row;
        while (true) {
            std::string cell;
            if (i < n && text[i] == '"') {
                // A quoted cell, as spreadsheets write one holding a tab, line break or quote.
                std::size_t j = i + 1;
                std::string quoted;
                bool closed = false;
                while (j < n) {
                    if (text[j] == '"') {
                        if (j + 1 < n && text[j + 1] == '"') {
                            quoted += '"';
                            j += 2;
                            continue;
                        }
                        closed = true;
                        ++j;
                        break;
                    }
                    quoted += text[j++];
                }
                // Taken as quoted only when the quote closes right before a tab or line end;
                // otherwise the quote is part of an ordinary cell text.
                if (closed && (j == n || text[j] == '\t' || text[j] == '\r' || text[j] == '\n')) {
                    cell = std::move(quoted);
                    i = j;
                }
            }
            while (i < n && text[i] != '\t' && text[i] != '\r' && text[i] != '\n') cell += text[i++];
            row.push_back(std::move(cell));
            // After a tab the row always gets another cell, so "a\t" followed by a line break
            // gives ["a", ""].
            if (i < n && text[i] == '\t') {
                ++i;
                continue;
            }
            // CR LF, a lone CR and a lone LF each end one row.
            if (i < n && text[i] == '\r') ++i;
            if (i < n && text[i] == '\n') ++i;
            break;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

GridPasteOutcome Grid_Paste_Block(GridModel& grid, GridCell at, std::string_view text,
                                  MessagePrompter& prompter) {
    if (at.row < 1 || at.row > grid.last_row() || at.column >= grid.column_count()) {
        throw std::out_of_range("paste outside the data cells");
    }
    const std::vector<std::vector<std::string>> block = parse_tab_separated(text);
    if (block.empty()) return GridPasteOutcome::Empty;
    const std::vector<std::size_t>& shown = grid.shown_data_columns();
    const auto place = std::find(shown.begin(), shown.end(), at.column);
    // A target column that is not shown (column 0 or a hidden one) starts the paste at the first
    // shown column.
    const std::size_t first_shown = place == shown.end() ? 0 : static_cast<std::size_t>(place - shown.begin());
    std::size_t width = 0;
    // The widest row decides the column check; shorter rows write only the cells they have and
    // leave the rest untouched.
    for (const auto& row : block) width = std::max(width, row.size());
    // Example: pasting 3 rows at row 9 of a grid whose last row is 10 needs rows 9 to 11, so the
    // paste is refused.
    if (at.row + block.size() - 1 > grid.last_row()) {
        prompter.error(MessageText(grid_clipboard_message::kPastLastRow));
        return GridPasteOutcome::Refused;
    }
    if (first_shown + width > shown.size()) {
        prompter.error(MessageText(grid_clipboard_message::kPastLastColumn));
        return GridPasteOutcome::Refused;
    }
    // Each cell takes what its editor could produce; a single refused cell refuses the paste.
    std::vector<std::vector<std::string>> values = block;
    std::vector<MessageText> refusals;
    for (std::size_t r = 0; r < block.size(); ++r) {
        for (std::size_t c = 0; c < block[r].size(); ++c) {
            const std::size_t column = shown[first_shown + c];
            const CellValueRule rule = cell_value_rule(grid.column(column).name);
            if (std::optional<std::string> value = accepted_cell_value(rule, block[r][c])) {
                values[r][c] = std::move(*value);
                continue;
            }
            // Each refusal names the grid row, counted from 1, the column caption and the refused
            // text.
            refusals.push_back(MessageRef{cell_value_message::kAtCell, {std::to_string(at.row + r)}}
                                   .with(2, column_caption(grid, column))
                                   .with(3, MessageText(refused_cell_value_message(rule), {block[r][c]})));
        }
    }
    if (!refusals.empty()) {
        MessageText text(cell_value_message::kNotPasted);
        const MessageText line_break(words_as_they_stand("\n"));
        // At most kListedCells refusals are listed; with 13 refusals the box shows 10 and then a
        // line counting 3 more.
        for (std::size_t i = 0; i < refusals.size() && i < kListedCells; ++i) text += line_break + refusals[i];
        if (refusals.size() > kListedCells) {
            text += line_break + MessageText(kMoreCells, {std::to_string(refusals.size() - kListedCells)});
        }
        prompter.error(text);
        return GridPasteOutcome::Refused;
    }
    bool overwrites = false;
    // Stops at the first cell that holds data, because one question covers the whole paste.
    for (std::size_t r = 0; r < block.size() && !overwrites; ++r) {
        for (std::size_t c = 0; c < block[r].size() && !overwrites; ++c) {
            overwrites = holds_data(grid, at.row + r, shown[first_shown + c]);
        }
    }
    if (overwrites && !prompter.question_default_no(MessageText(1100))) return GridPasteOutcome::Declined;
    for (std::size_t r = 0; r < block.size(); ++r) {
        for (std::size_t c = 0; c < block[r].size(); ++c) {
            grid.set_cell(at.row + r, shown[first_shown + c], std::move(values[r][c]));
        }
    }
    return GridPasteOutcome::Pasted;
}

}  // namespace tessera
