// Masked edits. An edit mask of the class library's kind, "mask;save literals;blank" as in
// "!999:99;1;_", fixes literal characters in place and lets the user type only fitting characters
// into the other positions; a position without a character shows the blank character.
//
// Mask characters: 0 digit, 9 optional digit, # optional digit or sign, L letter, l optional
// letter, A letter or digit, a optional letter or digit, C any character, c optional any
// character; ":" and "/" stand for the time and date separators of the format settings; "\"
// makes the next character a literal; ">" upper-cases and "<" lower-cases what follows ("<>"
// neither); "!" aligns a shorter value assigned to Text to the right of each field (blanks lead);
// any other character is a literal. "1" (the default) keeps the literals in Text, "0" leaves them
// out; the blank character defaults to "_".
#pragma once

#include "vcl/stdctrls.h"

class TCustomMaskEdit : public TCustomEdit {
    KYV_CLASS(TCustomMaskEdit, TCustomEdit)
public:
    explicit TCustomMaskEdit(TComponent* owner);

    const String& EditMask() const { return editMask_; }
    // Keeps the value: the current Text is put into the new mask.
    void SetEditMask(const String& mask);
    bool IsMasked() const { return !positions_.empty(); }
    // The value: empty positions as blanks (" "), the literals only when the mask saves them.
    String Text() const;
    void SetText(const String& text) { SetCaption(text); }
    // Puts a value into the mask (OnChange when what the edit shows changes).
    void SetCaption(const String& text) override;
    // What the edit shows: literals in place, empty positions as the blank character.
    String EditText() const { return TControl::Text(); }
    void SetEditText(const String& text);
    // True when no position of the mask holds a character.
    bool IsEmptyMask() const;

protected:
    void TypeChar(char16_t ch) override;
    void EditKey(WORD key, TShiftState shift) override;

private:
    struct Position {
        bool literal = false;
        char16_t ch = 0;  // the literal, or the mask character of an input position
        int caseMode = 0;  // 1 upper, -1 lower
    };
    void ParseMask();
    bool Accepts(int pos, char16_t c) const;
    char16_t Convert(int pos, char16_t c) const;
    // The first input position at or after `from`, -1 when there is none.
    int NextInput(int from) const;
    // The last input position at or before `from`, -1 when there is none.
    int PrevInput(int from) const;
    std::u16string EmptyEditText() const;
    std::u16string Fill(const std::u16string& value) const;
    void BlankSelection(std::u16string& edit) const;

    String editMask_;
    std::vector<Position> positions_;
    bool saveLiterals_ = true;
    bool leadingBlanks_ = false;
    char16_t blank_ = u'_';
};

class TMaskEdit : public TCustomMaskEdit {
    KYV_CLASS(TMaskEdit, TCustomMaskEdit)
public:
    using TCustomMaskEdit::TCustomMaskEdit;
};
