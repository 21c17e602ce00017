// Extra controls: the timer, panels, shapes, images, the control bar and bevels.
#pragma once

#include <memory>

#include "vcl/controls.h"
#include "vcl/stdctrls.h"

// Fires OnTimer every Interval milliseconds of the process clock while enabled, from the message
// queue of the thread that made it.
class TTimer : public TComponent {
    KYV_CLASS(TTimer, TComponent)
public:
    explicit TTimer(TComponent* owner);
    ~TTimer() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool on);
    unsigned Interval() const { return interval_; }
    void SetInterval(unsigned ms);
    // Assign through SetOnTimer: a timer without a handler does not run.
    const TNotifyEvent& OnTimer() const { return onTimer_; }
    void SetOnTimer(TNotifyEvent handler);

private:
    void Update();

    bool enabled_ = true;
    unsigned interval_ = 1000;
    TNotifyEvent onTimer_;
    HWND window_ = nullptr;
    bool running_ = false;
};

enum TBevelCut { bvNone, bvLowered, bvRaised, bvSpace };
using TPanelBevel = TBevelCut;
enum TVerticalAlignment { taAlignTop, taAlignBottom, taVerticalCenter };

// A container with a caption. Its children are laid out inside the border width and the bevels
// (its ClientWidth and ClientHeight stay those of the whole panel, inside a single-line border
// when BorderStyle is bsSingle). An auto-sized panel takes the size its children need: the sum
// of the top- and bottom-aligned children's heights, or the lowest child's bottom, and likewise
// for the width; only in the directions its own alignment leaves free.
class TCustomPanel : public TCustomControl {
    KYV_CLASS(TCustomPanel, TCustomControl)
public:
    explicit TCustomPanel(TComponent* owner);

    void SetCaption(const String& caption) override;
    TAlignment Alignment() const { return alignment_; }
    void SetAlignment(TAlignment alignment);
    TVerticalAlignment VerticalAlignment() const { return verticalAlignment_; }
    void SetVerticalAlignment(TVerticalAlignment alignment);
    TPanelBevel BevelInner() const { return bevelInner_; }
    void SetBevelInner(TPanelBevel bevel);
    TPanelBevel BevelOuter() const { return bevelOuter_; }
    void SetBevelOuter(TPanelBevel bevel);
    int BevelWidth() const { return bevelWidth_; }
    void SetBevelWidth(int width);
    int BorderWidth() const { return borderWidth_; }
    void SetBorderWidth(int width);
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle style);
    bool ShowCaption() const { return showCaption_; }
    void SetShowCaption(bool on);
    void SetAutoSize(bool on) override;

    TRect ClientRect() const override;
    TPoint ClientOffset() const override;
    void AlignControls() override;

protected:
    void AdjustClientRect(TRect& rect) const override;
    void Paint() override;

private:
    void AdjustSize();

    TAlignment alignment_ = taCenter;
    TVerticalAlignment verticalAlignment_ = taVerticalCenter;
    TPanelBevel bevelInner_ = bvNone;
    TPanelBevel bevelOuter_ = bvRaised;
    int bevelWidth_ = 1;
    int borderWidth_ = 0;
    TBorderStyle borderStyle_ = bsNone;
    bool showCaption_ = true;
    bool sizing_ = false;
};

class TPanel : public TCustomPanel {
    KYV_CLASS(TPanel, TCustomPanel)
public:
    using TCustomPanel::TCustomPanel;
};

enum TShapeType { stRectangle, stSquare, stRoundRect, stRoundSquare, stEllipse, stCircle };

// A figure drawn with its pen and filled with its brush; squares and circles are centred in the
// bounds. A change of the brush or pen shows with the next Repaint.
class TShape : public TGraphicControl {
    KYV_CLASS(TShape, TGraphicControl)
public:
    explicit TShape(TComponent* owner);
    ~TShape() override;

    TBrush* Brush() const { return brush_.get(); }
    void SetBrush(TBrush* brush);
    TPen* Pen() const { return pen_.get(); }
    void SetPen(TPen* pen);
    TShapeType Shape() const { return shape_; }
    void SetShape(TShapeType shape);
    // Where the figure is drawn.
    TRect FigureRect() const;

protected:
    void Paint() override;

private:
    std::unique_ptr<TBrush> brush_;
    std::unique_ptr<TPen> pen_;
    TShapeType shape_ = stRectangle;
};

// Shows a picture: at its own size in the top left corner (Center: in the middle), or Stretch-ed
// to the bounds; Proportional keeps its aspect when stretching or when it is larger than the
// bounds.
class TImage : public TGraphicControl {
    KYV_CLASS(TImage, TGraphicControl)
public:
    explicit TImage(TComponent* owner);
    ~TImage() override;

    TPicture* Picture() const { return picture_.get(); }
    bool Stretch() const { return stretch_; }
    void SetStretch(bool on);
    bool Proportional() const { return proportional_; }
    void SetProportional(bool on);
    bool Center() const { return center_; }
    void SetCenter(bool on);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool on);
    // Where the picture is drawn.
    TRect DestRect() const;

protected:
    void Paint() override;

private:
    std::unique_ptr<TPicture> picture_;
    bool stretch_ = false;
    bool proportional_ = false;
    bool center_ = false;
    bool transparent_ = false;
};

// A bar that holds tool bars and panels in rows of RowSize pixels. Its background is its Color,
// or, once a gradient colour is set, a gradient from GradientStartColor (top) to
// GradientEndColor (bottom).
class TCustomControlBar : public TCustomControl {
    KYV_CLASS(TCustomControlBar, TCustomControl)
public:
    explicit TCustomControlBar(TComponent* owner);

    int RowSize() const { return rowSize_; }
    void SetRowSize(int size);
    bool RowSnap() const { return rowSnap_; }
    void SetRowSnap(bool on) { rowSnap_ = on; }
    TColor GradientStartColor() const { return gradientStart_; }
    void SetGradientStartColor(TColor color);
    TColor GradientEndColor() const { return gradientEnd_; }
    void SetGradientEndColor(TColor color);

protected:
    void Paint() override;

private:
    int rowSize_ = 26;
    bool rowSnap_ = true;
    TColor gradientStart_ = clWindow;
    TColor gradientEnd_ = clBtnFace;
    bool gradient_ = false;
};

class TControlBar : public TCustomControlBar {
    KYV_CLASS(TControlBar, TCustomControlBar)
public:
    using TCustomControlBar::TCustomControlBar;
};

enum TBevelStyle { bsLowered, bsRaised };
enum TBevelShape { bsBox, bsFrame, bsTopLine, bsBottomLine, bsLeftLine, bsRightLine, bsSpacer };

class TBevel : public TGraphicControl {
    KYV_CLASS(TBevel, TGraphicControl)
public:
    explicit TBevel(TComponent* owner);

    TBevelShape Shape() const { return shape_; }
    void SetShape(TBevelShape shape);
    TBevelStyle Style() const { return style_; }
    void SetStyle(TBevelStyle style);

protected:
    void Paint() override;

private:
    TBevelShape shape_ = bsBox;
    TBevelStyle style_ = bsLowered;
};
