#include "vcl/gauges.h"

#include <algorithm>

#include "vcl/typinfo.h"

TCGauge::TCGauge(TComponent* owner) : TGraphicControl(owner) { SetBounds(0, 0, 100, 100); }

void TCGauge::SetProgress(int value)
{
    value = std::clamp(value, minValue_, maxValue_);
    if (value == progress_)
        return;
    progress_ = value;
    Repaint();
}

void TCGauge::SetMinValue(int value)
{
    if (value == minValue_)
        return;
    if (value > maxValue_ && !(ComponentState() & csLoading))
        throw EInvalidOperation("Value must be between -2147483647 and " + IntToStr(maxValue_ - 1));
    minValue_ = value;
    progress_ = std::max(progress_, minValue_);
    Repaint();
}

void TCGauge::SetMaxValue(int value)
{
    if (value == maxValue_)
        return;
    if (value < minValue_ && !(ComponentState() & csLoading))
        throw EInvalidOperation("Value must be between " + IntToStr(minValue_ + 1) + " and 2147483647");
    maxValue_ = value;
    progress_ = std::min(progress_, maxValue_);
    Repaint();
}

int TCGauge::PercentDone() const
{
    long long range = static_cast<long long>(maxValue_) - minValue_;
    if (range <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(progress_) - minValue_) * 100 / range);
}

void TCGauge::SetForeColor(TColor color)
{
    foreColor_ = color;
    Repaint();
}

void TCGauge::SetBackColor(TColor color)
{
    backColor_ = color;
    Repaint();
}

void TCGauge::SetBorderStyle(TBorderStyle style)
{
    borderStyle_ = style == bsNone ? bsNone : bsSingle;
    Repaint();
}

void TCGauge::SetKind(TGaugeKind kind)
{
    kind_ = kind;
    Repaint();
}

void TCGauge::SetShowText(bool on)
{
    showText_ = on;
    Repaint();
}

void TCGauge::Paint()
{
    TCanvas* c = Canvas();
    TRect r = ::Rect(0, 0, Width(), Height());
    if (borderStyle_ == bsSingle)
        r = ::Rect(1, 1, std::max(Width() - 1, 1), std::max(Height() - 1, 1));
    c->Brush()->SetStyle(bsSolid);
    c->Brush()->SetColor(backColor_);
    c->FillRect(r);
    long long range = static_cast<long long>(maxValue_) - minValue_;
    long long done = range > 0 ? static_cast<long long>(progress_) - minValue_ : 0;
    if (kind_ != gkText && range > 0 && done > 0) {
        c->Brush()->SetColor(foreColor_);
        if (kind_ == gkVerticalBar) {
            int h = static_cast<int>(r.Height() * done / range);
            c->FillRect(::Rect(r.Left, r.Bottom - h, r.Right, r.Bottom));
        } else {
            int w = static_cast<int>(r.Width() * done / range);
            c->FillRect(::Rect(r.Left, r.Top, r.Left + w, r.Bottom));
        }
    }
    if (showText_) {
        String text = IntToStr(PercentDone()) + "%";
        c->Brush()->SetStyle(bsClear);
        c->TextOut(r.Left + (r.Width() - c->TextWidth(text)) / 2, r.Top + (r.Height() - c->TextHeight(text)) / 2,
                   text);
    }
    if (borderStyle_ == bsSingle) {
        c->Brush()->SetStyle(bsClear);
        c->Pen()->SetColor(clBlack);
        c->Pen()->SetWidth(1);
        c->Rectangle(::Rect(0, 0, Width(), Height()));
    }
}

namespace {

struct GaugesPublished {
    GaugesPublished()
    {
        TPublisher<TCGauge>("TCGauge")
            .Int("Progress", &TCGauge::Progress, &TCGauge::SetProgress)
            .Int("MinValue", &TCGauge::MinValue, &TCGauge::SetMinValue)
            .Int("MaxValue", &TCGauge::MaxValue, &TCGauge::SetMaxValue)
            .Color("ForeColor", &TCGauge::ForeColor, &TCGauge::SetForeColor)
            .Color("BackColor", &TCGauge::BackColor, &TCGauge::SetBackColor)
            .Enum("BorderStyle", &TCGauge::BorderStyle, &TCGauge::SetBorderStyle,
                  {{"bsNone", bsNone}, {"bsSingle", bsSingle}})
            .Enum("Kind", &TCGauge::Kind, &TCGauge::SetKind,
                  {{"gkText", gkText}, {"gkHorizontalBar", gkHorizontalBar}, {"gkVerticalBar", gkVerticalBar},
                   {"gkPie", gkPie}, {"gkNeedle", gkNeedle}})
            .Bool("ShowText", &TCGauge::ShowText, &TCGauge::SetShowText)
            .Color("Color", &TControl::Color, &TControl::SetColor);
    }
} gaugesPublished;

}  // namespace
