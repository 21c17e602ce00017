/*
 * Shows a grid as text by repainting it and reading back what was drawn on its canvas, not by
 * asking for its data. LayoutOf measures which rows and columns are on screen, ReadCells replays
 * the recorded drawing operations into one cell per row and column of that layout, and RenderCells
 * fits the result to the terminal's width. The cell table has no positions of its own: its indexes
 * are those of the layout, so the two must be used as a pair. A row or column number of 0 stands
 * for a title row or fixed column, and data is numbered from 1.
 */
#include "grid_view.h"

#include <algorithm>
#include <map>

#include "vcl/sysutils.h"

namespace host::term {

namespace {

// ---- layout ----

bool Empty(const TRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

}  // namespace

GridLayout LayoutOf(TCustomDBGrid* grid)
{
    GridLayout layout;
    layout.client = grid->ClientRect();
    TDBGridColumns* columns = grid->Columns();
    // Starts at the first column not scrolled off to the left. A hidden column is skipped but
    // still uses up its number: with the second of four hidden, the layout holds 1, 3 and 4.
    for (int i = grid->RawToDataColumn(grid->LeftCol()); i < columns->Count(); ++i) {
        if (!columns->Items(i)->Visible())
            continue;
        TRect r = grid->CellRect(grid->DataToRawColumn(i), 0);
        if (Empty(r))
            continue;
        layout.columns.push_back({i + 1, r.Left, r.Right});
    }
    // Any shown column gives the rows' extent; without one there are no cells.
    if (layout.columns.empty())
        return layout;
    // Undoes the + 1 of the column number to get back to the data column, and from there to the
    // raw one.
    int rawCol = grid->DataToRawColumn(layout.columns.front().number - 1);
    if (grid->FixedRows() > 0) {
        TRect r = grid->CellRect(rawCol, 0);
        layout.rows.push_back({0, r.Top, r.Bottom, false});
    }
    // Without an active link there are no records to measure, so the layout ends with the title
    // row, if there is one.
    TGridDataLink* link = grid->DataLink();
    if (!link->Active())
        return layout;
    int currentRaw = grid->Row();
    for (int row = 0; row < link->RecordCount(); ++row) {
        // The raw row counts the fixed rows too: with one title row, record 0 is raw row 1 and is
        // shown as number 1. Records run downwards, so the first one without a rectangle ends the
        // list.
        int raw = grid->FixedRows() + row;
        TRect r = grid->CellRect(rawCol, raw);
        if (Empty(r))
            break;
        layout.rows.push_back({row + 1, r.Top, r.Bottom, raw == currentRaw});
    }
    return layout;
}

// The general grid has no data link, so its raw columns and rows are walked directly. No row is
// marked as current here.
GridLayout LayoutOf(TCustomGrid* grid)
{
    GridLayout layout;
    layout.client = grid->ClientRect();
    for (int col = 0; col < grid->ColCount(); ++col) {
        TRect r = grid->CellRect(col, 0);
        // Goes on instead of stopping, because cells scrolled off behind the fixed ones can be
        // empty while later ones are in view.
        if (Empty(r) || r.Left >= layout.client.Right)
            continue;
        // Fixed columns share the number 0 and the count starts after them: with two fixed
        // columns, column 3 becomes number 2.
        layout.columns.push_back({col < grid->FixedCols() ? 0 : col - grid->FixedCols() + 1, r.Left, r.Right});
    }
    for (int row = 0; row < grid->RowCount(); ++row) {
        TRect r = grid->CellRect(0, row);
        if (Empty(r) || r.Top >= layout.client.Bottom)
            continue;
        layout.rows.push_back({row < grid->FixedRows() ? 0 : row - grid->FixedRows() + 1, r.Top, r.Bottom, false});
    }
    return layout;
}

// ---- reading the canvas record ----

namespace {

// The kind decides what may happen to an item later: a Box can be ticked by a line through it, a
// Swatch gives way to a text or box on the same spot, and only a Text settles the cell's alignment
// and contrast.
enum class ItemKind { Text, Box, Swatch, Mark };

// One thing drawn in a cell. `x` orders the items from left to right; the font colour and flags
// are filled in only for written text.
struct Item {
    ItemKind kind = ItemKind::Text;
    int x = 0;
    TRect rect;
    String text;
    TColor fontColor = clWindowText;
    UINT flags = 0;
};

// What has been drawn in one cell so far, in painting order. `painted` can be true while
// `background` is still clNone, when something was drawn there without a fill of the cell.
struct Cell {
    std::vector<Item> items;
    TColor background = clNone;
    bool painted = false;
};

TPoint Centre(const TRect& r) { return Point((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2); }

// Right and Bottom are the largest coordinates themselves, so a level line has a height of 0. No
// points give a rectangle of zeros.
TRect Bounds(const std::vector<TPoint>& points)
{
    TRect r{0, 0, 0, 0};
    if (points.empty())
        return r;
    r = Rect(points[0].X, points[0].Y, points[0].X, points[0].Y);
    for (const TPoint& p : points) {
        r.Left = std::min(r.Left, p.X);
        r.Top = std::min(r.Top, p.Y);
        r.Right = std::max(r.Right, p.X);
        r.Bottom = std::max(r.Bottom, p.Y);
    }
    return r;
}

// The shared area in pixels, 0 when the rectangles only touch. The product is taken in 64 bits so
// that large rectangles do not overflow.
long long Overlap(const TRect& a, const TRect& b)
{
    long long w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    long long h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

bool Inside(const TRect& inner, const TRect& outer)
{
    return inner.Left >= outer.Left && inner.Right <= outer.Right && inner.Top >= outer.Top &&
           inner.Bottom <= outer.Bottom;
}

// Brightness from 0 to 255, with red in the lowest byte. The weights add up to 1000: white gives
// 255 and pure green 587 * 255 / 1000 = 149.
int Luminance(TColor color)
{
    auto rgb = static_cast<std::uint32_t>(ColorToRGB(color));
    int r = static_cast<int>(rgb & 0xFF), g = static_cast<int>((rgb >> 8) & 0xFF), b = static_cast<int>((rgb >> 16) & 0xFF);
    return (299 * r + 587 * g + 114 * b) / 1000;
}

// Compares the resolved colours, so a system colour equals a plain one with the same RGB value.
bool SameColor(TColor a, TColor b) { return ColorToRGB(a) == ColorToRGB(b); }

// The code points of a UTF-8 text; a byte that starts no well-formed sequence counts as itself.
std::vector<char32_t> CodePoints(const String& text)
{
    std::vector<char32_t> out;
    for (std::size_t pos = 0; pos < text.size();) {
        auto b = static_cast<unsigned char>(text[pos]);
        // The leading bits give the length of the sequence; 0 marks a byte that cannot start one.
        int length = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
        bool ok = length > 0 && pos + static_cast<std::size_t>(length) <= text.size();
        // The mask keeps the payload of the first byte, and each following byte adds six bits. EF
        // 83 BE gives 0xF, then 0x3C3, then 0xF0FE.
        char32_t c = length == 1 ? b : b & (0x7Fu >> length);
        for (int i = 1; ok && i < length; ++i) {
            auto next = static_cast<unsigned char>(text[pos + static_cast<std::size_t>(i)]);
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3Fu);
        }
        out.push_back(ok ? c : b);
        // After a malformed sequence only one byte is passed over, so a good character right
        // behind it is still found.
        pos += ok ? static_cast<std::size_t>(length) : 1;
    }
    return out;
}

// A glyph of a symbol font as the mark it stands for; "?" for one without a meaning here. The
// glyphs are the codes 0x20-0xFF, written as themselves or in the private area from U+F000 as
// symbol fonts map them.
String SymbolGlyph(const String& font, const String& text)
{
    String out;
    // The search is case sensitive, so the font name has to arrive in lower case, as Text() passes
    // it.
    bool marlett = font.find("marlett") != String::npos;
    for (char32_t c : CodePoints(text)) {
        // Brings both ways of writing a glyph to one code: U+F0FE becomes 0xFE and then "[x]",
        // just like a bare 0xFE byte.
        if (c >= 0xF020 && c <= 0xF0FF)
            c -= 0xF000;
        String mark;
        if (marlett) {
            switch (c) {
            case 'a': case 'b': mark = "[x]"; break;
            case 'r': mark = "x"; break;
            case '3': mark = "<"; break;
            case '4': mark = ">"; break;
            case '5': mark = "^"; break;
            case '6': case 'u': mark = "v"; break;
            case 'h': mark = "o"; break;
            default: mark = "?";
            }
        } else {
            switch (c) {
            case 0xFE: case 0xFD: case 0xFC: mark = "[x]"; break;
            case 0xA8: case 0x6F: case 0x71: case 0x72: mark = "[ ]"; break;
            case 0xFB: mark = "x"; break;
            case 0xE0: case 0xE8: case 0xF0: mark = "->"; break;
            case 0xDF: case 0xE7: case 0xEF: mark = "<-"; break;
            case 0xE1: case 0xE9: case 0xF1: mark = "^"; break;
            case 0xE2: case 0xEA: case 0xF2: mark = "v"; break;
            case 0x6C: case 0xA1: case 0x77: mark = "o"; break;
            case ' ': mark = ""; break;
            default: mark = "?";
            }
        }
        // Several glyphs are joined by blanks, and one with an empty mark leaves no gap: 0xFE, a
        // blank and 0xA8 give "[x] [ ]".
        if (!mark.empty())
            out += out.empty() ? mark : " " + mark;
    }
    return out;
}

// What a picture from an image list shows: the host's funnel pictures are funnels, anything
// else goes by its name.
String PictureName(const String& name)
{
    // The prefix selects the funnels. The test for "zaznacz" comes first, so a name that also
    // holds "czesc" still gives "Y*".
    if (name.rfind("lejek", 0) == 0) {
        if (name.find("zaznacz") != String::npos)
            return "Y*";
        if (name.find("czesc") != String::npos)
            return "Y+";
        return "Y";
    }
    return "[" + (name.empty() ? String("picture") : name) + "]";
}

String GraphicName(const TGraphic* graphic)
{
    if (!graphic || graphic->Source.empty())
        return "[picture]";
    String name = graphic->Source;
    std::size_t slash = name.find_last_of("/\\");
    if (slash != String::npos)
        name = name.substr(slash + 1);
    // "img/new.bmp" becomes "[new]". A dot in first place is not taken as the start of an
    // extension, or the name would end up empty.
    std::size_t dot = name.find_last_of('.');
    if (dot != String::npos && dot > 0)
        name = name.substr(0, dot);
    return "[" + name + "]";
}

// One of "^", "v", "<", ">" for a triangle, by the side its single corner points to; "Y" for a
// funnel (wide at the top, a narrow stem below); "*" for any other shape.
String PolygonMark(const std::vector<TPoint>& points)
{
    TRect b = Bounds(points);
    if (points.size() > 3) {
        // The extremes start out reversed, so the first point on the top or bottom edge sets both
        // ends.
        int topLeft = b.Right, topRight = b.Left, bottomLeft = b.Right, bottomRight = b.Left;
        for (const TPoint& p : points) {
            if (p.Y == b.Top) {
                topLeft = std::min(topLeft, p.X);
                topRight = std::max(topRight, p.X);
            }
            if (p.Y == b.Bottom) {
                bottomLeft = std::min(bottomLeft, p.X);
                bottomRight = std::max(bottomRight, p.X);
            }
        }
        // The top edge must span the whole width bar one pixel, and the bottom edge at most a
        // third of it. With the points (0,0) (10,0) (6,5) (6,9) (4,9) (4,5) the top is 10 wide and
        // the stem 2, which gives "Y".
        bool funnel = topRight - topLeft >= b.Width() - 1 && bottomRight - bottomLeft <= b.Width() / 3 && b.Height() > 2;
        return funnel ? "Y" : "*";
    }
    if (points.size() != 3)
        return "*";
    // Counts the corners within one pixel of an edge, so a triangle drawn slightly askew still
    // matches. (0,4) (8,4) (4,0) has one corner at the top and two at the bottom: "^".
    auto count = [&](auto pick, int value) {
        int n = 0;
        for (const TPoint& p : points)
            n += std::abs(pick(p) - value) <= 1 ? 1 : 0;
        return n;
    };
    auto y = [](const TPoint& p) { return p.Y; };
    auto x = [](const TPoint& p) { return p.X; };
    if (count(y, b.Top) == 1 && count(y, b.Bottom) == 2)
        return "^";
    if (count(y, b.Top) == 2 && count(y, b.Bottom) == 1)
        return "v";
    if (count(x, b.Left) == 1 && count(x, b.Right) == 2)
        return "<";
    if (count(x, b.Left) == 2 && count(x, b.Right) == 1)
        return ">";
    return "*";
}

// Replays drawing operations into cells. They must come in painting order, since a later fill
// wipes what lies under it and a tick needs its box to be there first. The layout is held by
// reference and has to outlive the reader.
class Reader {
public:
    explicit Reader(const GridLayout& layout)
        : layout_(layout), cells_(layout.rows.size(), std::vector<Cell>(layout.columns.size()))
    {
    }

    void Read(const TCanvasOp& op)
    {
        switch (op.kind) {
        case TCanvasOp::FillRect: Fill(op, false); break;
        case TCanvasOp::Rectangle:
            // With a clear brush a rectangle is only an outline and must not wipe the cell under
            // it.
            if (op.brushStyle != bsClear)
                Fill(op, true);
            else
                Frame(op.rect);
            break;
        case TCanvasOp::FrameRect: Frame(op.rect); break;
        case TCanvasOp::Ellipse: Mark(op.rect, "o"); break;
        case TCanvasOp::Polygon: Mark(Bounds(op.points), PolygonMark(op.points)); break;
        case TCanvasOp::Polyline:
        case TCanvasOp::Line: Stroke(Bounds(op.points)); break;
        case TCanvasOp::TextOut:
        case TCanvasOp::DrawText: Text(op); break;
        case TCanvasOp::Draw:
        case TCanvasOp::StretchDraw: Mark(op.rect, GraphicName(op.graphic)); break;
        case TCanvasOp::ImageListDraw: Mark(op.rect, PictureName(op.text)); break;
        }
    }

    CellTable Result() const
    {
        CellTable table(cells_.size(), std::vector<CellView>(layout_.columns.size()));
        for (std::size_t r = 0; r < cells_.size(); ++r) {
            // The row's colour is worked out before its cells are viewed, because an empty cell is
            // shown as a colour patch only when it differs from it.
            TColor rowColour = RowColour(r);
            for (std::size_t c = 0; c < cells_[r].size(); ++c)
                table[r][c] = View(cells_[r][c], layout_.columns[c], rowColour);
        }
        return table;
    }

private:
    TRect CellRect(std::size_t r, std::size_t c) const
    {
        return Rect(layout_.columns[c].left, layout_.rows[r].top, layout_.columns[c].right, layout_.rows[r].bottom);
    }

    // The cell that holds a point, or null.
    Cell* At(TPoint p, TRect* rect = nullptr)
    {
        for (std::size_t r = 0; r < layout_.rows.size(); ++r) {
            // The top and left edges belong to the cell, the bottom and right ones do not, so a
            // point on the border of two adjoining cells is found in just one.
            if (p.Y < layout_.rows[r].top || p.Y >= layout_.rows[r].bottom)
                continue;
            for (std::size_t c = 0; c < layout_.columns.size(); ++c)
                if (p.X >= layout_.columns[c].left && p.X < layout_.columns[c].right) {
                    if (rect)
                        *rect = CellRect(r, c);
                    return &cells_[r][c];
                }
        }
        return nullptr;
    }

    // The cell a small shape lies in: the one holding its centre, when the shape does not reach
    // far beyond it (a grid line or a shape across cells belongs to none).
    Cell* Holder(const TRect& shape, TRect* cellRect = nullptr)
    {
        TRect r;
        Cell* cell = At(Centre(shape), &r);
        if (!cell)
            return nullptr;
        // Two pixels of overhang are allowed on each side: a cell from 10 to 50 accepts a shape
        // from 8 to 52.
        TRect grown = Rect(r.Left - 2, r.Top - 2, r.Right + 2, r.Bottom + 2);
        if (!Inside(shape, grown))
            return nullptr;
        if (cellRect)
            *cellRect = r;
        return cell;
    }

    // Eighty per cent or more, in whole numbers: for a cell of 2000 pixels, 1600 covered pixels
    // are enough. A cell without area is not covered.
    static bool CoversMostOf(const TRect& fill, const TRect& cell)
    {
        long long area = static_cast<long long>(cell.Width()) * cell.Height();
        return area > 0 && Overlap(fill, cell) * 10 >= area * 8;
    }

    void Fill(const TCanvasOp& op, bool framed)
    {
        const TRect& f = op.rect;
        const TRect& client = layout_.client;
        if (f.Left <= client.Left && f.Top <= client.Top && f.Right >= client.Right && f.Bottom >= client.Bottom) {
            // The grid's own background: it clears everything and paints no cell.
            gridBackground_ = op.brushColor;
            // Resetting the cells also clears `painted`, so what was drawn before this background
            // no longer counts, and the background alone does not make a cell painted.
            for (auto& row : cells_)
                for (Cell& cell : row)
                    cell = Cell{};
            return;
        }
        // One fill can cover several cells, such as a whole row. Each cell it mostly covers loses
        // its earlier items, as they are now hidden, and takes the new colour.
        bool any = false;
        for (std::size_t r = 0; r < cells_.size(); ++r)
            for (std::size_t c = 0; c < cells_[r].size(); ++c)
                if (CoversMostOf(f, CellRect(r, c))) {
                    Cell& cell = cells_[r][c];
                    cell.items.clear();
                    cell.background = op.brushColor;
                    cell.painted = true;
                    any = true;
                }
        if (any)
            return;
        // Smaller than a cell: a framed one is a box, a plain one a patch of colour, unless a
        // text is written over it later.
        if (framed)
            Frame(f);
        else
            Add(f, Item{ItemKind::Swatch, f.Left, f, "{" + ColorToString(op.brushColor) + "}"});
    }

    // Records a small outline as an unticked check box. More than 24 pixels in either direction is
    // too large for one.
    void Frame(const TRect& f)
    {
        TRect cellRect;
        Cell* cell = Holder(f, &cellRect);
        // A frame around (most of) a cell is a focus or border line, not a mark.
        if (!cell || CoversMostOf(f, cellRect) || f.Width() > 24 || f.Height() > 24)
            return;
        // A box drawn over a patch of the same place replaces it.
        std::erase_if(cell->items, [&](const Item& i) { return i.kind == ItemKind::Swatch && Overlap(i.rect, f) > 0; });
        cell->items.push_back(Item{ItemKind::Box, f.Left, f, "[ ]"});
        cell->painted = true;
    }

    // Lines are not kept as items; their only effect is to tick a box already recorded around
    // their middle. The second line of a cross just sets the same text again.
    void Stroke(const TRect& bounds)
    {
        Cell* cell = Holder(bounds);
        if (!cell)
            return;
        TPoint c = Centre(bounds);
        for (Item& item : cell->items)
            if (item.kind == ItemKind::Box && item.rect.Contains(c))
                item.text = "[x]";
    }

    // Shapes that fit no cell are dropped here. Unlike a text or a box, a mark leaves a colour
    // patch under it in place.
    void Mark(const TRect& shape, const String& text)
    {
        if (Holder(shape))
            Add(shape, Item{ItemKind::Mark, shape.Left, shape, text});
    }

    void Text(const TCanvasOp& op)
    {
        if (op.text.empty())
            return;
        // Lower case serves both the tests below and SymbolGlyph.
        String font = LowerCase(op.font.name);
        bool symbol = font.find("wingdings") != String::npos || font.find("marlett") != String::npos ||
                      font.find("webdings") != String::npos || op.font.charset == SYMBOL_CHARSET;
        Item item{symbol ? ItemKind::Mark : ItemKind::Text, op.rect.Left, op.rect,
                  symbol ? SymbolGlyph(font, op.text) : op.text, op.font.color, op.flags};
        // Texts are placed by where they start; one written from left of its cell (cut by it)
        // by its middle.
        TPoint start = Point(op.rect.Left + 1, (op.rect.Top + op.rect.Bottom) / 2);
        if (!At(start))
            start = Centre(op.rect);
        // Looks up the cell by a point, not with Holder, so a long text that runs past its cell is
        // kept.
        if (Cell* cell = At(start)) {
            // A patch under the middle of the text was only its backing, so it goes and the text
            // alone is shown.
            std::erase_if(cell->items, [&](const Item& i) {
                return i.kind == ItemKind::Swatch && i.rect.Contains(Centre(op.rect));
            });
            cell->items.push_back(std::move(item));
            cell->painted = true;
        }
    }

    void Add(const TRect& shape, Item item)
    {
        if (Cell* cell = Holder(shape)) {
            cell->items.push_back(std::move(item));
            cell->painted = true;
        }
    }

    // The colour most of a row's cells with something written in them have (of all its painted
    // cells when none has).
    TColor RowColour(std::size_t r) const
    {
        // Counts by resolved RGB, so a system colour and its plain twin go together. Cells with
        // content decide first: in a row of two empty red cells and one white cell with text the
        // row is white, and both red ones then show as patches.
        std::map<TColor, int> withItems, all;
        for (const Cell& cell : cells_[r])
            if (cell.painted && cell.background != clNone) {
                auto rgb = static_cast<TColor>(ColorToRGB(cell.background));
                ++all[rgb];
                if (!cell.items.empty())
                    ++withItems[rgb];
            }
        const std::map<TColor, int>& counts = withItems.empty() ? all : withItems;
        TColor best = clNone;
        int most = 0;
        // The map runs in rising colour order and only a larger count replaces the best, so the
        // lowest colour value wins a tie.
        for (auto [colour, n] : counts)
            if (n > most) {
                best = colour;
                most = n;
            }
        return best;
    }

    CellView View(const Cell& cell, const GridLayout::Column& column, TColor rowColour) const
    {
        CellView view;
        view.background = cell.background;
        view.painted = cell.painted;
        // A cell that was drawn on but not filled shows the grid's own background, and the
        // contrast test below needs that colour.
        TColor background = cell.background != clNone ? cell.background : gridBackground_;
        std::vector<Item> items = cell.items;
        // The stable sort keeps the painting order of items that start at the same x.
        std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.x < b.x; });
        // The longest text speaks for the cell's alignment and colours; of two equally long ones
        // the left one does.
        const Item* mainText = nullptr;
        for (const Item& item : items) {
            if (item.text.empty())
                continue;
            view.text += view.text.empty() ? item.text : " " + item.text;
            if (item.kind == ItemKind::Text && (!mainText || item.text.size() > mainText->text.size()))
                mainText = &item;
        }
        // An empty cell is named by its colour only when it stands out from its row; otherwise an
        // ordinary row background would fill the screen with colour names.
        if (items.empty() && cell.painted && cell.background != clNone && rowColour != clNone &&
            !SameColor(cell.background, rowColour))
            view.text = "{" + ColorToString(cell.background) + "}";
        if (mainText) {
            if (mainText->flags & DT_CENTER)
                view.align = Align::Center;
            else if (mainText->flags & DT_RIGHT)
                view.align = Align::Right;
            else if (items.size() == 1) {
                // A text placed by position: right-aligned when it keeps clearly closer to the
                // right edge.
                int leftGap = mainText->rect.Left - column.left;
                int rightGap = column.right - mainText->rect.Right;
                // In a column from 100 to 170, a text from 130 to 168 leaves 30 on the left and 2
                // on the right, and 2 is less than 15, so it is right-aligned. A left gap of 6 or
                // less counts as plain padding.
                if (leftGap > 6 && rightGap < leftGap / 2)
                    view.align = Align::Right;
            }
            // The text has to be clearly lighter than its background: white (255) on a mid grey of
            // 128 passes, as 255 is more than 192.
            view.inverse = Luminance(mainText->fontColor) > Luminance(background) + 64;
        }
        // The system's highlight colour counts as inverse whatever the text colour, even in a cell
        // without text.
        if (cell.painted && background != clNone && SameColor(background, clHighlight))
            view.inverse = true;
        return view;
    }

    const GridLayout& layout_;
    std::vector<std::vector<Cell>> cells_;
    // Holds until a fill of the whole client area sets another colour.
    TColor gridBackground_ = clWindow;
};

}  // namespace

CellTable ReadCells(const std::vector<TCanvasOp>& ops, const GridLayout& layout)
{
    Reader reader(layout);
    for (const TCanvasOp& op : ops)
        reader.Read(op);
    return reader.Result();
}

// ---- rendering ----

namespace {

constexpr int kPrefix = 6;  // "%4d" and two marks
// Turns a column's pixels into a wish for characters: 70 pixels ask for 10.
constexpr int kPixelsPerChar = 7;
constexpr int kMinColumn = 3;

// Widths that fit `room`: the widest columns give way first, down to the minimum.
std::vector<int> FitWidths(std::vector<int> wants, int room)
{
    int total = 0;
    for (int w : wants)
        total += w;
    if (total <= room)
        return wants;
    // Searches for the largest cap at which the columns, each cut to it, still fit. For widths 20,
    // 5 and 12 and a room of 26, a cap of 10 needs 25 and one of 11 needs 27, so the cap is 10.
    int low = kMinColumn, high = *std::max_element(wants.begin(), wants.end());
    auto sumCapped = [&](int cap) {
        int s = 0;
        for (int w : wants)
            s += std::min(w, cap);
        return s;
    };
    while (low < high) {
        // Rounds up, because low = mid would otherwise not move once high is low + 1, and the loop
        // would not end.
        int mid = (low + high + 1) / 2;
        if (sumCapped(mid) <= room)
            low = mid;
        else
            high = mid - 1;
    }
    // The rest is smaller than the number of cut columns, or a higher cap would have fitted. It
    // goes out one character at a time from the left: the example above ends as 11, 5 and 10.
    int left = room - sumCapped(low);
    for (int& w : wants) {
        bool capped = w > low;
        w = std::min(w, low);
        if (capped && left > 0) {
            ++w;
            --left;
        }
    }
    return wants;
}

}  // namespace

std::vector<String> RenderCells(const GridLayout& layout, const CellTable& cells, int width)
{
    std::vector<String> lines;
    if (layout.columns.empty()) {
        lines.push_back("(no columns shown)");
        return lines;
    }
    // Columns that get no room at all are left out from the right.
    int shown = static_cast<int>(layout.columns.size());
    // A column takes at least three characters and a bar, after the prefix and the first bar. At a
    // width of 40 that leaves room for 8 columns. One column stays however narrow the terminal is.
    while (shown > 1 && kPrefix + 1 + shown * (kMinColumn + 1) > width)
        --shown;
    std::vector<int> wants;
    for (int c = 0; c < shown; ++c) {
        const auto& col = layout.columns[static_cast<std::size_t>(c)];
        wants.push_back(std::max(kMinColumn, (col.right - col.left) / kPixelsPerChar));
    }
    // Takes off the prefix, the first bar and one bar per column: a width of 100 with 5 columns
    // leaves 88. The lower bound keeps the minimum widths when a single column does not really
    // fit.
    std::vector<int> widths = FitWidths(wants, std::max(width - kPrefix - 1 - shown, shown * kMinColumn));

    auto cellsLine = [&](std::size_t r) {
        String line = "|";
        for (int c = 0; c < shown; ++c) {
            const CellView& cell = cells[r][static_cast<std::size_t>(c)];
            line += Fit(cell.text, widths[static_cast<std::size_t>(c)], cell.align) + "|";
        }
        return line;
    };

    // The indent covers the prefix and the first bar, and the blank after each label stands over a
    // bar, so the numbers line up with the columns below.
    String numbers(kPrefix + 1, ' ');
    for (int c = 0; c < shown; ++c) {
        const auto& col = layout.columns[static_cast<std::size_t>(c)];
        // The star by a column number comes from an inverse cell in a title row; inverse data
        // cells mark their row instead.
        bool highlighted = false;
        for (std::size_t r = 0; r < layout.rows.size(); ++r)
            highlighted = highlighted || (layout.rows[r].number == 0 && cells[r][static_cast<std::size_t>(c)].inverse);
        String label = col.number == 0 ? String() : std::to_string(col.number) + (highlighted ? "*" : "");
        numbers += Fit(label, widths[static_cast<std::size_t>(c)]) + " ";
    }
    while (!numbers.empty() && numbers.back() == ' ')
        numbers.pop_back();
    lines.push_back(numbers);

    for (std::size_t r = 0; r < layout.rows.size(); ++r) {
        const auto& row = layout.rows[r];
        String prefix;
        if (row.number == 0) {
            prefix = String(kPrefix, ' ');
        } else {
            bool highlighted = false;
            for (int c = 0; c < shown; ++c)
                highlighted = highlighted || cells[r][static_cast<std::size_t>(c)].inverse;
            // Four digits and two marks make up kPrefix: row 12, current and highlighted, gives "
            // 12>*". Changing one means changing the other.
            prefix = Fit(std::to_string(row.number), 4, Align::Right) + (row.current ? ">" : " ") + (highlighted ? "*" : " ");
        }
        lines.push_back(prefix + cellsLine(r));
    }
    // `shown` is the index of the first column left out: with columns 1 to 12 and 8 shown, the
    // note names 9-12.
    if (shown < static_cast<int>(layout.columns.size()))
        lines.push_back("(columns " + std::to_string(layout.columns[static_cast<std::size_t>(shown)].number) + "-" +
                        std::to_string(layout.columns.back().number) + " do not fit the terminal)");
    return lines;
}

// True only when there are data cells and none of them was painted. Title rows and fixed columns
// are passed over, as they can be drawn even when the data is not, and a grid without data cells
// gives false.
bool DataCellsUnpainted(const GridLayout& layout, const CellTable& cells)
{
    bool dataCells = false;
    for (std::size_t r = 0; r < layout.rows.size(); ++r) {
        if (layout.rows[r].number == 0)
            continue;
        for (std::size_t c = 0; c < layout.columns.size(); ++c) {
            if (layout.columns[c].number == 0)
                continue;
            dataCells = true;
            if (cells[r][c].painted)
                return false;
        }
    }
    return dataCells;
}

namespace {

std::vector<String> Show(const GridLayout& layout, const TCanvas* canvas, int width)
{
    CellTable cells = ReadCells(canvas->Operations(), layout);
    std::vector<String> lines = RenderCells(layout, cells, width);
    // An empty grid and one whose data cells stayed blank look alike on the terminal, so each gets
    // its own note, and at most one is added.
    bool dataRows = std::any_of(layout.rows.begin(), layout.rows.end(), [](const auto& r) { return r.number > 0; });
    if (!layout.columns.empty() && !dataRows)
        lines.push_back("(no data rows)");
    else if (DataCellsUnpainted(layout, cells))
        lines.push_back("(nothing was painted into the data cells: the grid shows its rows empty)");
    return lines;
}

}  // namespace

std::vector<String> ShowGrid(TCustomDBGrid* grid, int width)
{
    // The repaint comes first so that the canvas record and the layout measured next describe the
    // same state of the grid.
    grid->Repaint();
    return Show(LayoutOf(grid), grid->Canvas(), width);
}

// The pointer's declared type picks the overload: a database grid passed as a plain TCustomGrid*
// is numbered by its raw columns and shows no current row.
std::vector<String> ShowGrid(TCustomGrid* grid, int width)
{
    grid->Repaint();
    return Show(LayoutOf(grid), grid->Canvas(), width);
}

}  // namespace host::term
