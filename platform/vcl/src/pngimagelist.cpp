#include "vcl/pngimagelist.h"

#include <algorithm>

// ---- TPngImageCollectionItem ----

TPngImageCollectionItem::TPngImageCollectionItem(TPngImageCollection* collection)
    : collection_(collection), image_(New<TPngImage>())
{
    image_->OnChange = [this](TObject*) {
        if (collection_)
            collection_->Changed();
    };
}

TPngImageCollectionItem::~TPngImageCollectionItem() { image_->OnChange = nullptr; }

void TPngImageCollectionItem::SetPngImage(TPngImage* image)
{
    if (image)
        image_->Assign(image);
}

void TPngImageCollectionItem::SetName(const String& name)
{
    name_ = name;
    if (collection_)
        collection_->Changed();
}

int TPngImageCollectionItem::Index() const
{
    if (!collection_)
        return -1;
    const auto& items = collection_->items_;
    auto it = std::find_if(items.begin(), items.end(), [this](const auto& p) { return p.get() == this; });
    return it == items.end() ? -1 : static_cast<int>(it - items.begin());
}

void TPngImageCollectionItem::Assign(TPersistent* source)
{
    if (auto* other = dynamic_cast<TPngImageCollectionItem*>(source)) {
        if (other == this)
            return;
        background_ = other->background_;
        name_ = other->name_;
        image_->Assign(other->image_.get());
        return;
    }
    TPersistent::Assign(source);
}

// ---- TPngImageCollection ----

TPngImageCollection::~TPngImageCollection()
{
    list_ = nullptr;
    items_.clear();
}

TPngImageCollectionItem* TPngImageCollection::Items(int index) const
{
    if (index < 0 || index >= Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    return items_[static_cast<std::size_t>(index)].get();
}

TPngImageCollectionItem* TPngImageCollection::Add() { return Insert(Count()); }

TPngImageCollectionItem* TPngImageCollection::Insert(int index)
{
    if (index < 0 || index > Count())
        throw EListError("List index out of bounds (" + IntToStr(index) + ")");
    auto* item = New<TPngImageCollectionItem>(this);
    items_.emplace(items_.begin() + index, item);
    Changed();
    return item;
}

void TPngImageCollection::Delete(int index)
{
    Items(index);
    items_.erase(items_.begin() + index);
    Changed();
}

void TPngImageCollection::Clear()
{
    items_.clear();
    Changed();
}

void TPngImageCollection::Changed()
{
    if (list_)
        list_->Rebuild();
}

// ---- TPngImageList ----

TPngImageList::TPngImageList(TComponent* owner) : TImageList(owner), pngImages_(New<TPngImageCollection>(this)) {}

TPngImageList::~TPngImageList() { pngImages_.reset(); }

void TPngImageList::Rebuild()
{
    TCustomImageList::Clear();
    for (int i = 0; i < pngImages_->Count(); ++i) {
        TPngImageCollectionItem* item = pngImages_->Items(i);
        String name = item->Name();
        if (name.empty())
            name = ExtractFileName(item->PngImage()->Source);
        TCustomImageList::Add(name);
    }
}
