#include "screen_view.h"

#include <cinttypes>
#include <cstdio>

#include "grid_view.h"
#include "term_text.h"
#include "user_actions.h"

namespace host::term {

namespace {

String Hex(std::uintptr_t value)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "0x%" PRIxPTR, value);
    return buffer;
}

String Quoted(const String& text) { return "\"" + Printable(text) + "\""; }

// "== title ====...": a rule across the width with a title in it.
String Rule(const String& title, char fill, int width)
{
    String line = String(2, fill) + (title.empty() ? String() : " " + title + " ");
    int w = DisplayWidth(line);
    if (w < width)
        line += String(static_cast<std::size_t>(width - w), fill);
    return Fit(line, width);
}

void AddWrapped(std::vector<String>& lines, const String& label, const std::vector<String>& items, int width)
{
    if (items.empty())
        return;
    String prefix = Fit(label, 9);
    for (String& line : Wrap(items, width, prefix, String(9, ' ')))
        lines.push_back(std::move(line));
}

// "[name: text]" when enabled, "(name: text)" when not.
String Labelled(TControl* control, const String& text, const String& suffix = "")
{
    String body = control->Name().empty() ? text : control->Name() + (text.empty() || text == control->Name() ? "" : ": " + text);
    bool enabled = control->EnabledInParents();
    return (enabled ? "[" : "(") + body + (enabled ? "]" : ")") + suffix;
}

String EditItem(TControl* control, const String& value, const String& extra = "")
{
    String item = control->Name() + "=" + Quoted(value) + extra;
    return control->EnabledInParents() ? item : "(" + item + ")";
}

String FirstLine(const String& text, int& lines)
{
    lines = text.empty() ? 0 : 1;
    for (char c : text)
        lines += c == '\n' ? 1 : 0;
    std::size_t end = text.find_first_of("\r\n");
    return end == String::npos ? text : text.substr(0, end);
}

std::vector<String> StatusPanels(TCustomStatusBar* bar)
{
    bar->Repaint();
    std::vector<String> panels;
    const std::vector<TCanvasOp>& ops = bar->Canvas()->Operations();
    auto drawnIn = [&](const TRect& r) {
        String text;
        for (const TCanvasOp& op : ops)
            if ((op.kind == TCanvasOp::TextOut || op.kind == TCanvasOp::DrawText) && !op.text.empty() &&
                r.Contains(Point((op.rect.Left + op.rect.Right) / 2, (op.rect.Top + op.rect.Bottom) / 2)))
                text += text.empty() ? op.text : " " + op.text;
        return text;
    };
    if (bar->SimplePanel()) {
        panels.push_back(bar->SimpleText());
        return panels;
    }
    for (int i = 0; i < bar->Panels()->Count(); ++i) {
        TStatusPanel* panel = bar->Panels()->Items(i);
        String drawn = drawnIn(bar->PanelRect(i));
        panels.push_back(drawn.empty() ? panel->Text() : drawn);
    }
    return panels;
}

String GridTitle(TControl* grid)
{
    String title = grid->Name().empty() ? grid->ClassName() : grid->Name();
    if (auto* db = dynamic_cast<TCustomDBGrid*>(grid)) {
        TGridScrollInfo info = db->VertScrollInfo();
        int records = info.Max - info.Page + 1;
        if (!db->DataLink()->Active())
            title += ": no data";
        else
            title += ": record " + std::to_string(info.Pos) + " of " + std::to_string(records);
        if (db->LeftCol() > db->FixedCols())
            title += ", columns from " + std::to_string(db->RawToDataColumn(db->LeftCol()) + 1);
    }
    if (!grid->EnabledInParents())
        title += " (disabled)";
    return title;
}

const char* IconName(UINT flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return "error";
    case MB_ICONQUESTION: return "question";
    case MB_ICONEXCLAMATION: return "warning";
    case MB_ICONASTERISK: return "information";
    default: return "";
    }
}

void Framed(std::vector<String>& lines, const String& title, const std::vector<String>& body, const String& footer,
            int width)
{
    auto rule = [width](const String& text) {
        String line = "+-- " + text + " ";
        int w = DisplayWidth(line);
        return w < width ? line + String(static_cast<std::size_t>(width - w), '-') : Fit(line, width);
    };
    lines.push_back(rule(title));
    for (const String& b : body)
        lines.push_back(Fit("| " + b, width));
    lines.push_back(rule(footer));
}

// Text broken at its own line breaks and wrapped to the width.
std::vector<String> Paragraphs(const String& text, int width)
{
    std::vector<String> out;
    std::size_t start = 0;
    for (;;) {
        std::size_t end = text.find('\n', start);
        String line = text.substr(start, end == String::npos ? String::npos : end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::vector<String> words;
        for (std::size_t p = 0; p <= line.size();) {
            std::size_t blank = line.find(' ', p);
            if (blank == String::npos)
                blank = line.size();
            if (blank > p)
                words.push_back(line.substr(p, blank - p));
            p = blank + 1;
        }
        for (String& l : Wrap(words, width, "", "", " "))
            out.push_back(std::move(l));
        if (end == String::npos)
            break;
        start = end + 1;
    }
    return out;
}

}  // namespace

String WindowHandleText(HWND window)
{
    String text = Hex(reinterpret_cast<std::uintptr_t>(window));
    if (window && IsWindow(window))
        if (TWinControl* control = FindControl(window); control && !control->Name().empty())
            text += " (" + control->Name() + ")";
    return text;
}

String DescribeMessage(const ReceivedMessage& m)
{
    const char* name = "";
    bool windowParam = false;
    switch (m.message) {
    case WM_HOST_LIST_EDITING: name = "WM_HOST_LIST_EDITING"; break;
    case WM_HOST_CHILD_CREATED: name = "WM_HOST_CHILD_CREATED", windowParam = true; break;
    case WM_HOST_CHILD_DESTROYING: name = "WM_HOST_CHILD_DESTROYING", windowParam = true; break;
    case WM_HOST_FORM_READY: name = "WM_HOST_FORM_READY", windowParam = true; break;
    case WM_HOST_CLOSE_CONTAINER: name = "WM_HOST_CLOSE_CONTAINER", windowParam = true; break;
    case WM_HOST_CHILD_RESIZED: name = "WM_HOST_CHILD_RESIZED", windowParam = true; break;
    case WM_HOST_RELEASE_MODULE: name = "WM_HOST_RELEASE_MODULE"; break;
    case WM_COPYDATA: name = "WM_COPYDATA"; break;
    default: break;
    }
    String text = std::to_string(m.message) + " " + name + " wParam=";
    text += windowParam ? WindowHandleText(reinterpret_cast<HWND>(m.wParam)) : std::to_string(m.wParam);
    if (m.message == WM_COPYDATA)
        return text + " dwData=" + std::to_string(m.copyDataId) + " text=" + Quoted(m.copyDataText);
    return text + " lParam=" + std::to_string(m.lParam);
}

std::vector<String> WindowList(const std::vector<TCustomForm*>& windows, TCustomForm* active)
{
    std::vector<String> lines;
    if (windows.empty()) {
        lines.push_back("Windows: none");
        return lines;
    }
    lines.push_back("Windows:");
    for (std::size_t i = 0; i < windows.size(); ++i) {
        TCustomForm* w = windows[i];
        String line = Fit(std::to_string(i + 1), 3, Align::Right) + (w == active ? "* " : "  ") +
                      Printable(w->Caption()) + "  [" + w->Name() + " " +
                      Hex(reinterpret_cast<std::uintptr_t>(w->Handle())) + "]";
        if (w->Modal())
            line += " modal";
        if (!w->EnabledInParents() || !IsWindowEnabled(w->Handle()))
            line += " (disabled)";
        lines.push_back(line);
    }
    return lines;
}

std::vector<String> WindowContents(TCustomForm* window, int width)
{
    std::vector<String> lines;
    lines.push_back(Rule(Printable(window->Caption()), '=', width));
    std::vector<String> tools, buttons, edits, combos, checks, tabs, lists, texts, headers, status, progress;
    std::vector<TControl*> grids;
    std::vector<String> dropped;
    for (TControl* c : ShowingControls(window)) {
        if (auto* tb = dynamic_cast<TToolButton*>(c)) {
            if (tb->Style() != tbsSeparator && tb->Style() != tbsDivider)
                tools.push_back(Labelled(tb, ControlText(tb), tb->Down() ? "*" : ""));
        } else if (auto* sb = dynamic_cast<TSpeedButton*>(c)) {
            buttons.push_back(Labelled(sb, ControlText(sb), sb->Down() ? "*" : ""));
        } else if (dynamic_cast<TCustomButton*>(c)) {
            buttons.push_back(Labelled(c, ControlText(c)));
        } else if (auto* cb = dynamic_cast<TCustomCheckBox*>(c)) {
            const char* box = cb->State() == cbChecked ? "[x] " : cb->State() == cbGrayed ? "[-] " : "[ ] ";
            checks.push_back(box + Labelled(cb, ControlText(cb)));
        } else if (auto* rb = dynamic_cast<TRadioButton*>(c)) {
            checks.push_back((rb->Checked() ? "(o) " : "( ) ") + Labelled(rb, ControlText(rb)));
        } else if (auto* combo = dynamic_cast<TCustomComboBox*>(c)) {
            String item = combo->Name() + "=[" + Printable(combo->Text()) + "] (" +
                          std::to_string(combo->Items()->Count()) + " items)";
            combos.push_back(combo->EnabledInParents() ? item : "(" + item + ")");
            if (combo->DroppedDown()) {
                dropped.push_back(combo->Name() + " is dropped down:");
                for (int i = 0; i < combo->Items()->Count(); ++i)
                    dropped.push_back(Fit(std::to_string(i + 1), 4, Align::Right) + (i == combo->ItemIndex() ? "* " : "  ") +
                                      Printable(combo->Items()->Strings(i)));
            }
        } else if (auto* memo = dynamic_cast<TCustomMemo*>(c)) {
            int count = 0;
            String first = FirstLine(memo->Text(), count);
            edits.push_back(EditItem(memo, first, count > 1 ? " (" + std::to_string(count) + " lines)" : ""));
        } else if (auto* edit = dynamic_cast<TCustomEdit*>(c)) {
            edits.push_back(EditItem(edit, edit->Text(), edit->ReadOnly() ? " (read only)" : ""));
        } else if (auto* pages = dynamic_cast<TPageControl*>(c)) {
            for (int i = 0; i < pages->PageCount(); ++i) {
                TTabSheet* page = pages->Pages(i);
                if (page->TabVisible())
                    tabs.push_back((page == pages->ActivePage() ? "*" : "") + page->Name() + ": " +
                                   Printable(PlainCaption(page->Caption())));
            }
        } else if (auto* list = dynamic_cast<TCustomListBox*>(c)) {
            String item = list->Name() + ": " + std::to_string(list->Count()) + " items";
            if (list->ItemIndex() >= 0 && list->ItemIndex() < list->Count())
                item += ", at " + Quoted(list->Items()->Strings(list->ItemIndex()));
            lists.push_back(item);
        } else if (auto* label = dynamic_cast<TCustomLabel*>(c)) {
            if (!PlainCaption(label->Caption()).empty())
                texts.push_back(Quoted(PlainCaption(label->Caption())));
        } else if (auto* header = dynamic_cast<TCustomHeaderControl*>(c)) {
            String sections;
            bool any = false;
            for (int i = 0; i < header->Sections()->Count(); ++i) {
                const String& t = header->Sections()->Items(i)->Text();
                any = any || !t.empty();
                sections += (i ? " | " : "") + Printable(t);
            }
            if (any)
                headers.push_back(header->Name() + ": " + sections);
        } else if (auto* bar = dynamic_cast<TCustomStatusBar*>(c)) {
            String panels;
            std::vector<String> texts2 = StatusPanels(bar);
            for (std::size_t i = 0; i < texts2.size(); ++i)
                panels += (i ? " | " : "") + Printable(texts2[i]);
            status.push_back(panels);
        } else if (auto* gauge = dynamic_cast<TProgressBar*>(c)) {
            progress.push_back(gauge->Name() + " " + std::to_string(gauge->Position()) + " of " +
                               std::to_string(gauge->Min()) + ".." + std::to_string(gauge->Max()));
        } else if (dynamic_cast<TCustomDBGrid*>(c) || dynamic_cast<TCustomGrid*>(c)) {
            grids.push_back(c);
        }
    }
    AddWrapped(lines, "Tools:", tools, width);
    AddWrapped(lines, "Buttons:", buttons, width);
    AddWrapped(lines, "Edits:", edits, width);
    AddWrapped(lines, "Combos:", combos, width);
    for (const String& d : dropped)
        lines.push_back(Fit(String(9, ' ') + d, width));
    AddWrapped(lines, "Checks:", checks, width);
    AddWrapped(lines, "Tabs:", tabs, width);
    AddWrapped(lines, "Lists:", lists, width);
    AddWrapped(lines, "Texts:", texts, width);
    AddWrapped(lines, "Progress:", progress, width);
    for (const String& h : headers)
        lines.push_back(Fit("Header:  " + h, width));
    for (const String& s : status)
        lines.push_back(Fit("Status:  " + s, width));
    TWinControl* focus = window->ActiveControl();
    lines.push_back("Focus:   " + (focus && focus->Showing() ? (focus->Name().empty() ? focus->ClassName() : focus->Name())
                                                              : String("(none)")));
    for (TControl* g : grids) {
        lines.push_back(Rule(GridTitle(g), '-', width));
        std::vector<String> rows = dynamic_cast<TCustomDBGrid*>(g) ? ShowGrid(dynamic_cast<TCustomDBGrid*>(g), width)
                                                                   : ShowGrid(dynamic_cast<TCustomGrid*>(g), width);
        lines.insert(lines.end(), rows.begin(), rows.end());
    }
    return lines;
}

std::vector<String> MessageBoxView(const win::MessageBoxRequest& box, int width)
{
    std::vector<String> lines;
    String title = "Message box: " + Printable(box.caption);
    if (*IconName(box.flags))
        title += String(" (") + IconName(box.flags) + ")";
    std::vector<String> body = Paragraphs(box.text, std::max(width - 2, 10));
    std::vector<String> buttons;
    for (int id : win::MessageBoxButtons(box.flags))
        buttons.push_back("[" + BoxButtonName(id) + "]");
    String row;
    for (const String& b : buttons)
        row += (row.empty() ? "" : " ") + b;
    body.push_back(row);
    String footer = "answer";
    for (std::size_t i = 0; i < buttons.size(); ++i)
        footer += (i ? "|" : " ") + buttons[i].substr(1, buttons[i].size() - 2);
    Framed(lines, title, body, footer, width);
    return lines;
}

std::vector<String> PopupView(TPopupMenu* menu, int width)
{
    std::vector<String> lines, body;
    int n = 0;
    for (auto [item, depth] : MenuListing(menu)) {
        ++n;
        String entry = Fit(std::to_string(n), 3, Align::Right) + " " + String(static_cast<std::size_t>(depth * 2), ' ');
        if (item->IsLine()) {
            body.push_back(entry + "-----");
            continue;
        }
        entry += (item->Checked() ? "[x] " : "") + item->Name() + ": " + Printable(PlainCaption(item->Caption()));
        if (item->ShortCut())
            entry += "  " + ShortCutToText(item->ShortCut());
        if (!item->Enabled())
            entry += "  (disabled)";
        body.push_back(entry);
    }
    if (body.empty())
        body.push_back("(no items)");
    Framed(lines, "Popup menu: " + menu->Name(), body, "menu ITEM | answer Cancel", width);
    return lines;
}

std::vector<String> DialogView(TCommonDialog* dialog, int width)
{
    std::vector<String> lines, body;
    String kind = dialog->ClassName();
    if (auto* open = dynamic_cast<TOpenDialog*>(dialog)) {
        body.push_back("File:    " + Printable(open->FileName()));
        if (!open->InitialDir().empty())
            body.push_back("Folder:  " + Printable(open->InitialDir()));
        if (!open->Filter().empty())
            body.push_back("Filter:  " + Printable(open->Filter()) + " (choice " + std::to_string(open->FilterIndex()) + ")");
        if (!open->DefaultExt().empty())
            body.push_back("Default extension: " + open->DefaultExt());
    } else if (auto* folder = dynamic_cast<TBrowseForFolderDialog*>(dialog)) {
        body.push_back("Folder:  " + Printable(folder->Folder()));
    } else if (auto* colour = dynamic_cast<TColorDialog*>(dialog)) {
        body.push_back("Colour:  " + ColorToString(colour->Color()));
    }
    Framed(lines, kind + ": " + Printable(dialog->DialogTitle()), body, "answer OK [VALUE] | answer Cancel", width);
    return lines;
}

std::vector<String> RenderScreen(TCustomForm* active, const Overlay& overlay,
                                 const std::vector<ReceivedMessage>& newMessages, int width)
{
    std::vector<String> lines;
    lines.push_back(String(static_cast<std::size_t>(width), '#'));
    std::vector<String> list = WindowList(ShownWindows(), active);
    lines.insert(lines.end(), list.begin(), list.end());
    if (active) {
        std::vector<String> contents = WindowContents(active, width);
        lines.insert(lines.end(), contents.begin(), contents.end());
    }
    if (overlay.popup) {
        std::vector<String> v = PopupView(overlay.popup, width);
        lines.insert(lines.end(), v.begin(), v.end());
    }
    if (overlay.dialog) {
        std::vector<String> v = DialogView(overlay.dialog, width);
        lines.insert(lines.end(), v.begin(), v.end());
    }
    for (const win::MessageBoxRequest& box : overlay.boxes) {
        std::vector<String> v = MessageBoxView(box, width);
        lines.insert(lines.end(), v.begin(), v.end());
    }
    for (std::size_t i = 0; i < newMessages.size(); ++i)
        lines.push_back(Fit((i == 0 ? "Host got: " : "          ") + DescribeMessage(newMessages[i]), width));
    return lines;
}

}  // namespace host::term
