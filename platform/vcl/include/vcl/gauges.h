// The gauge of the class library's samples (TCGauge): a bar that shows a progress value between
// a minimum and a maximum, painted on its own canvas.
#pragma once

#include "vcl/controls.h"
#include "vcl/forms.h"

using TBorderStyle = TFormBorderStyle;  // bsNone or bsSingle

enum TGaugeKind { gkText, gkHorizontalBar, gkVerticalBar, gkPie, gkNeedle };

class TCGauge : public TGraphicControl {
    KYV_CLASS(TCGauge, TGraphicControl)
public:
    explicit TCGauge(TComponent* owner);

    // Kept between MinValue and MaxValue; a change repaints at once.
    int Progress() const { return progress_; }
    void SetProgress(int value);
    void AddProgress(int delta) { SetProgress(progress_ + delta); }
    // Raises EInvalidOperation for a minimum above the maximum or a maximum below the minimum.
    int MinValue() const { return minValue_; }
    void SetMinValue(int value);
    int MaxValue() const { return maxValue_; }
    void SetMaxValue(int value);
    // Whole percent of the range done (0 for an empty range).
    int PercentDone() const;

    TColor ForeColor() const { return foreColor_; }
    void SetForeColor(TColor color);
    TColor BackColor() const { return backColor_; }
    void SetBackColor(TColor color);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    TGaugeKind Kind() const { return kind_; }
    void SetKind(TGaugeKind kind);
    bool ShowText() const { return showText_; }
    void SetShowText(bool on);

protected:
    // The background in BackColor, the part done in ForeColor (a bar from the left or the bottom),
    // the percentage centred in the font, a black frame with a single border.
    void Paint() override;

private:
    int progress_ = 0;
    int minValue_ = 0;
    int maxValue_ = 100;
    TColor foreColor_ = clBlack;
    TColor backColor_ = clWhite;
    TBorderStyle borderStyle_ = bsSingle;
    TGaugeKind kind_ = gkHorizontalBar;
    bool showText_ = true;
};
