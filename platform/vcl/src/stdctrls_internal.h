// What the sources of the standard controls share: the mouse-key flags of mouse messages, line
// breaking with the deterministic text metrics, and the item list of combo and list boxes.
#pragma once

#include <functional>
#include <vector>

#include "vcl/stdctrls.h"

namespace vcl::detail {

constexpr WPARAM kMkLButton = 0x0001;
constexpr WPARAM kMkRButton = 0x0002;
constexpr WPARAM kMkShift = 0x0004;
constexpr WPARAM kMkControl = 0x0008;
constexpr WPARAM kMkMButton = 0x0010;

// The shift state a mouse message carries in wParam.
TShiftState MouseShift(WPARAM keys);

struct TextSpan {
    int start = 0;
    int length = 0;
};

// The lines of a text: broken at CR LF, CR and LF, and with `width` > 0 also at blanks so that
// every line's text without its trailing blanks fits the width in the font. A word wider than a
// line is broken inside when `breakWords`, else it overflows its own line. A text ending with a
// line break ends with an empty line; an empty text is one empty line.
std::vector<TextSpan> BreakLines(const TFont& font, const std::u16string& text, int width, bool breakWords);

// The caption without its accelerator marks ("&&" shows one "&").
String StripAccelChars(const String& caption);

// The control's font as the canvas should draw with it.
void PrepareCanvas(TCanvas* canvas, const TControl* control);

}  // namespace vcl::detail

// Texts with objects and a selection flag each: the items of combo and list boxes. Every change is
// reported to the control that owns the list.
class TItemStrings : public TStrings {
    KYV_CLASS(TItemStrings, TStrings)
public:
    enum ChangeKind { Inserted, Deleted, Replaced, Cleared, Reordered };

    explicit TItemStrings(std::function<void(ChangeKind kind, int index)> onChange)
        : onChange_(std::move(onChange))
    {
    }

    int Count() const override { return static_cast<int>(items_.size()); }
    String Get(int index) const override;
    void Put(int index, const String& s) override;
    TObject* GetObject(int index) const override;
    void PutObject(int index, TObject* object) override;
    // Into its sorted place when the list is sorted.
    int Add(const String& s) override;
    void Insert(int index, const String& s) override;
    void Delete(int index) override;
    void Clear() override;

    bool Sorted() const { return sorted_; }
    // Sorts the items (keeping objects and flags with them) when switched on.
    void SetSorted(bool on);
    bool Flag(int index) const { return items_.at(static_cast<std::size_t>(index)).selected; }
    void SetFlag(int index, bool on) { items_.at(static_cast<std::size_t>(index)).selected = on; }

private:
    struct Item {
        String text;
        TObject* object = nullptr;
        bool selected = false;
    };
    void Check(int index) const;
    void Notify(ChangeKind kind, int index);

    std::vector<Item> items_;
    bool sorted_ = false;
    std::function<void(ChangeKind, int)> onChange_;
};
