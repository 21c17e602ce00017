// The grid's columns and titles, its selected rows, its data link, and the grid's published
// properties.
#include <algorithm>

#include "vcl/dbgrids.h"
#include "vcl/typinfo.h"

namespace {

// Copies a font without it counting as changed by the program.
void AssignQuietly(TFont* target, const TFont* source)
{
    TNotifyEvent keep = std::move(target->OnChange);
    target->OnChange = nullptr;
    target->Assign(const_cast<TFont*>(source));
    target->OnChange = std::move(keep);
}

[[noreturn]] void IndexError(int index) { throw EListError("List index out of bounds (" + IntToStr(index) + ")"); }

}  // namespace

// ---- TColumnTitle ----

TColumnTitle::TColumnTitle(TColumn* column) : column_(column), font_(std::make_unique<TFont>())
{
    font_->OnChange = [this](TObject*) {
        fontAssigned_ = true;
        column_->Changed();
    };
}

TColumnTitle::~TColumnTitle() { font_->OnChange = nullptr; }

String TColumnTitle::Caption() const
{
    if (captionAssigned_)
        return caption_;
    TField* f = column_->Field();
    return f ? f->DisplayLabel() : column_->FieldName();
}

void TColumnTitle::SetCaption(const String& caption)
{
    caption_ = caption;
    captionAssigned_ = true;
    column_->Changed();
}

TFont* TColumnTitle::Font() const
{
    if (!fontAssigned_)
        if (TCustomDBGrid* g = column_->Grid())
            AssignQuietly(font_.get(), g->TitleFont());
    return font_.get();
}

void TColumnTitle::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    column_->Changed();
}

TColor TColumnTitle::Color() const
{
    if (colorAssigned_)
        return color_;
    TCustomDBGrid* g = column_->Grid();
    return g ? g->FixedColor() : clBtnFace;
}

void TColumnTitle::SetColor(TColor color)
{
    color_ = color;
    colorAssigned_ = true;
    column_->Changed();
}

void TColumnTitle::RestoreDefaults()
{
    captionAssigned_ = false;
    caption_.clear();
    fontAssigned_ = false;
    alignment_ = taLeftJustify;
    colorAssigned_ = false;
    column_->Changed();
}

// ---- TColumn ----

TColumn::TColumn(TDBGridColumns* collection)
    : collection_(collection), title_(std::make_unique<TColumnTitle>(this)), font_(std::make_unique<TFont>())
{
    font_->OnChange = [this](TObject*) {
        fontAssigned_ = true;
        Changed();
    };
}

TColumn::~TColumn() { font_->OnChange = nullptr; }

TCustomDBGrid* TColumn::Grid() const { return collection_ ? collection_->Grid() : nullptr; }

void TColumn::SetFieldName(const String& name)
{
    fieldName_ = name;
    Changed();
}

TField* TColumn::Field() const
{
    TCustomDBGrid* g = Grid();
    if (!g || fieldName_.empty() || !g->DataLink()->Active())
        return nullptr;
    TDataSet* ds = g->DataLink()->DataSet();
    return ds ? ds->FindField(fieldName_) : nullptr;
}

void TColumn::SetField(TField* field) { SetFieldName(field ? field->FieldName() : String()); }

int TColumn::Width() const { return widthAssigned_ ? width_ : DefaultWidth(); }

void TColumn::SetWidth(int width)
{
    width_ = std::max(width, 0);
    widthAssigned_ = true;
    Changed();
}

int TColumn::DefaultWidth() const
{
    TField* f = Field();
    if (!f)
        return 64;
    int w = f->DisplayWidth() * TextWidthOf(*Font(), "0") + 4;
    TCustomDBGrid* g = Grid();
    if (g && (g->Options() & dgTitles))
        w = std::max(w, TextWidthOf(*title_->Font(), title_->Caption()) + 4);
    return w;
}

void TColumn::SetVisible(bool on)
{
    if (on == visible_)
        return;
    visible_ = on;
    Changed();
}

TAlignment TColumn::Alignment() const
{
    if (alignmentAssigned_)
        return alignment_;
    TField* f = Field();
    return f ? f->Alignment() : taLeftJustify;
}

void TColumn::SetAlignment(TAlignment alignment)
{
    alignment_ = alignment;
    alignmentAssigned_ = true;
    Changed();
}

TColor TColumn::Color() const
{
    if (colorAssigned_)
        return color_;
    TCustomDBGrid* g = Grid();
    return g ? g->Color() : clWindow;
}

void TColumn::SetColor(TColor color)
{
    color_ = color;
    colorAssigned_ = true;
    Changed();
}

TFont* TColumn::Font() const
{
    if (!fontAssigned_)
        if (TCustomDBGrid* g = Grid())
            AssignQuietly(font_.get(), g->Font());
    return font_.get();
}

int TColumn::Index() const
{
    if (!collection_)
        return -1;
    for (int i = 0; i < collection_->Count(); ++i)
        if (collection_->items_[static_cast<std::size_t>(i)].get() == this)
            return i;
    return -1;
}

void TColumn::SetIndex(int index)
{
    int current = Index();
    if (current < 0)
        return;
    auto& items = collection_->items_;
    index = std::clamp(index, 0, static_cast<int>(items.size()) - 1);
    if (index == current)
        return;
    auto begin = items.begin();
    if (index < current)
        std::rotate(begin + index, begin + current, begin + current + 1);
    else
        std::rotate(begin + current, begin + current + 1, begin + index + 1);
    Changed();
}

void TColumn::RestoreDefaults()
{
    widthAssigned_ = false;
    alignmentAssigned_ = false;
    colorAssigned_ = false;
    fontAssigned_ = false;
    title_->RestoreDefaults();
    Changed();
}

void TColumn::Changed() const
{
    if (collection_ && collection_->updateCount_ == 0)
        if (TCustomDBGrid* g = Grid())
            g->LayoutChanged();
}

// ---- TDBGridColumns ----

TDBGridColumns::~TDBGridColumns()
{
    ++updateCount_;
    items_.clear();
}

TColumn* TDBGridColumns::Items(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return items_[static_cast<std::size_t>(index)].get();
}

void TDBGridColumns::DropDefaultColumns()
{
    if (State() == csDefault)
        items_.clear();
}

TColumn* TDBGridColumns::Add() { return Insert(Count()); }

TColumn* TDBGridColumns::Insert(int index)
{
    DropDefaultColumns();
    index = std::clamp(index, 0, Count());
    items_.emplace(items_.begin() + index, New<TColumn>(this));
    TColumn* c = items_[static_cast<std::size_t>(index)].get();
    Changed();
    return c;
}

void TDBGridColumns::Delete(int index)
{
    if (index < 0 || index >= Count())
        IndexError(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void TDBGridColumns::Clear()
{
    items_.clear();
    Changed();
}

TDBGridColumnsState TDBGridColumns::State() const
{
    return !items_.empty() && items_.front()->stored_ ? csCustomized : csDefault;
}

void TDBGridColumns::SetState(TDBGridColumnsState state)
{
    if (state == State())
        return;
    if (state == csDefault)
        items_.clear();
    else
        for (auto& c : items_)
            c->stored_ = true;
    Changed();
}

void TDBGridColumns::RebuildColumns()
{
    ++updateCount_;
    items_.clear();
    if (grid_ && grid_->DataLink()->Active())
        if (TDataSet* ds = grid_->DataLink()->DataSet())
            for (int i = 0; i < ds->FieldCount(); ++i) {
                TField* f = ds->Fields()->Fields(i);
                if (!f->Visible())
                    continue;
                items_.emplace_back(New<TColumn>(this));
                items_.back()->fieldName_ = f->FieldName();
            }
    --updateCount_;
    Changed();
}

void TDBGridColumns::EndUpdate()
{
    if (updateCount_ > 0 && --updateCount_ == 0)
        Changed();
}

void TDBGridColumns::Changed()
{
    if (updateCount_ == 0 && grid_)
        grid_->LayoutChanged();
}

// ---- TBookmarkList ----

TDataSet* TBookmarkList::DataSet() const
{
    return grid_->DataLink()->Active() ? grid_->DataLink()->DataSet() : nullptr;
}

TBookmark TBookmarkList::Items(int index) const
{
    if (index < 0 || index >= Count())
        IndexError(index);
    return items_[static_cast<std::size_t>(index)];
}

bool TBookmarkList::CurrentRowSelected() const
{
    TDataSet* ds = DataSet();
    if (!ds)
        return false;
    TBookmark b = ds->GetBookmark();
    return !b.IsEmpty() && IndexOf(b) >= 0;
}

void TBookmarkList::SetCurrentRowSelected(bool on)
{
    TDataSet* ds = DataSet();
    if (!ds)
        return;
    TBookmark b = ds->GetBookmark();
    if (b.IsEmpty())
        return;
    int i = IndexOf(b);
    if (on == (i >= 0))
        return;
    if (on)
        items_.push_back(b);
    else
        items_.erase(items_.begin() + i);
    Changed();
}

void TBookmarkList::Clear()
{
    if (items_.empty())
        return;
    items_.clear();
    Changed();
}

int TBookmarkList::IndexOf(const TBookmark& bookmark) const
{
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i] == bookmark)
            return static_cast<int>(i);
    return -1;
}

bool TBookmarkList::Find(const TBookmark& bookmark, int& index) const
{
    index = IndexOf(bookmark);
    return index >= 0;
}

bool TBookmarkList::Refresh()
{
    TDataSet* ds = DataSet();
    std::size_t before = items_.size();
    std::erase_if(items_, [ds](const TBookmark& b) { return !ds || !ds->BookmarkValid(b); });
    bool changed = items_.size() != before;
    if (changed)
        Changed();
    return changed;
}

void TBookmarkList::Changed() { grid_->InvalidateGrid(); }

// ---- TGridDataLink ----

TGridDataLink::~TGridDataLink()
{
    grid_ = nullptr;
    SetDataSource(nullptr);
}

void TGridDataLink::ActiveChanged()
{
    if (grid_)
        grid_->LinkActive(Active());
}

void TGridDataLink::DataSetChanged()
{
    if (grid_)
        grid_->DataChanged();
}

void TGridDataLink::DataSetScrolled(int distance)
{
    if (grid_)
        grid_->Scroll(distance);
}

void TGridDataLink::LayoutChanged()
{
    if (grid_)
        grid_->LayoutChanged();
}

void TGridDataLink::RecordChanged(TField*)
{
    if (grid_)
        grid_->InvalidateGrid();
}

// ---- published properties ----

namespace {

const TEnumIdents kGridOptionIdents = {
    {"dgEditing", dgEditing},
    {"dgAlwaysShowEditor", dgAlwaysShowEditor},
    {"dgTitles", dgTitles},
    {"dgIndicator", dgIndicator},
    {"dgColumnResize", dgColumnResize},
    {"dgColLines", dgColLines},
    {"dgRowLines", dgRowLines},
    {"dgTabs", dgTabs},
    {"dgRowSelect", dgRowSelect},
    {"dgAlwaysShowSelection", dgAlwaysShowSelection},
    {"dgConfirmDelete", dgConfirmDelete},
    {"dgCancelOnExit", dgCancelOnExit},
    {"dgMultiSelect", dgMultiSelect},
    {"dgTitleClick", dgTitleClick},
    {"dgTitleHotTrack", dgTitleHotTrack}};

// A set as the class library writes it: "[dgTitles,dgColLines]".
TPropInfo OptionsProperty()
{
    TPropInfo p;
    p.Name = "Options";
    p.Kind = TTypeKind::tkEnumeration;
    p.GetOrdinal = [](TObject* o) { return static_cast<std::int64_t>(static_cast<TCustomDBGrid*>(o)->Options()); };
    p.GetText = [](TObject* o) {
        int options = static_cast<TCustomDBGrid*>(o)->Options();
        String text;
        for (const auto& [name, bit] : kGridOptionIdents)
            if (options & bit)
                text += (text.empty() ? "" : ",") + name;
        return "[" + text + "]";
    };
    p.SetText = [](TObject* o, const String& value) {
        String body = Trim(value);
        if (body.size() < 2 || body.front() != '[' || body.back() != ']')
            throw EPropertyConvertError("Invalid property value: " + value);
        body = body.substr(1, body.size() - 2);
        int options = 0;
        std::size_t start = 0;
        while (start <= body.size()) {
            std::size_t end = body.find(',', start);
            String item = Trim(body.substr(start, end == String::npos ? String::npos : end - start));
            if (!item.empty())
                options |= TPublisher<TCustomDBGrid>::ParseEnum(kGridOptionIdents, item);
            if (end == String::npos)
                break;
            start = end + 1;
        }
        static_cast<TCustomDBGrid*>(o)->SetOptions(options);
    };
    return p;
}

struct GridPublished {
    GridPublished()
    {
        TPublisher<TDBGrid>("TDBGrid")
            .Color("Color", &TControl::Color, &TControl::SetColor)
            .Color("FixedColor", &TCustomDBGrid::FixedColor, &TCustomDBGrid::SetFixedColor)
            .Bool("DefaultDrawing", &TCustomDBGrid::DefaultDrawing, &TCustomDBGrid::SetDefaultDrawing)
            .Bool("ReadOnly", &TCustomDBGrid::ReadOnly, &TCustomDBGrid::SetReadOnly)
            .Bool("ParentFont", &TControl::ParentFont, &TControl::SetParentFont)
            .Bool("DoubleBuffered", &TWinControl::DoubleBuffered, &TWinControl::SetDoubleBuffered)
            .Bool("TabStop", &TWinControl::TabStop, &TWinControl::SetTabStop)
            .Enum("DrawingStyle", &TCustomDBGrid::DrawingStyle, &TCustomDBGrid::SetDrawingStyle,
                  {{"gdsClassic", gdsClassic}, {"gdsThemed", gdsThemed}, {"gdsGradient", gdsGradient}})
            .Custom(OptionsProperty())
            .Object("TitleFont", &TCustomDBGrid::TitleFont)
            .Object("DataSource", &TCustomDBGrid::DataSource);
    }
} gridPublished;

}  // namespace
