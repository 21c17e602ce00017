// An image list whose images are PNG pictures: the collection PngImages holds one item per image,
// each with its TPngImage, in the order of the list's image indexes. The list's Count and Draw
// (TCustomImageList) follow the collection.
#pragma once

#include <memory>
#include <vector>

#include "vcl/graphics.h"
#include "vcl/pngimage.h"

class TPngImageCollection;
class TPngImageList;

class TPngImageCollectionItem : public TPersistent {
    KYV_CLASS(TPngImageCollectionItem, TPersistent)
public:
    explicit TPngImageCollectionItem(TPngImageCollection* collection);
    ~TPngImageCollectionItem() override;

    // The item's picture, owned by the item; load into it (LoadFromFile raises on bad data).
    TPngImage* PngImage() const { return image_.get(); }
    // Copies the picture.
    void SetPngImage(TPngImage* image);
    const String& Name() const { return name_; }
    void SetName(const String& name);
    TColor Background() const { return background_; }
    void SetBackground(TColor color) { background_ = color; }
    int Index() const;
    TPngImageCollection* Collection() const { return collection_; }
    void Assign(TPersistent* source) override;

private:
    TPngImageCollection* collection_;
    std::unique_ptr<TPngImage, TObjectFree> image_;
    String name_;
    TColor background_ = clBtnFace;
};

class TPngImageCollection : public TPersistent {
    KYV_CLASS(TPngImageCollection, TPersistent)
public:
    explicit TPngImageCollection(TPngImageList* list) : list_(list) {}
    ~TPngImageCollection() override;

    int Count() const { return static_cast<int>(items_.size()); }
    // Raises EListError "List index out of bounds (<index>)".
    TPngImageCollectionItem* Items(int index) const;
    TPngImageCollectionItem* operator[](int index) const { return Items(index); }
    // A new item with an empty picture at the end; its index is Count() - 1.
    TPngImageCollectionItem* Add();
    TPngImageCollectionItem* Insert(int index);
    void Delete(int index);
    void Clear();
    TPngImageList* ImageList() const { return list_; }

private:
    friend class TPngImageCollectionItem;
    void Changed();

    TPngImageList* list_;
    std::vector<std::unique_ptr<TPngImageCollectionItem, TObjectFree>> items_;
};

class TPngImageList : public TImageList {
    KYV_CLASS(TPngImageList, TImageList)
public:
    explicit TPngImageList(TComponent* owner);
    ~TPngImageList() override;

    TPngImageCollection* PngImages() const { return pngImages_.get(); }
    // Removes every image with its item.
    void Clear() { pngImages_->Clear(); }

private:
    friend class TPngImageCollection;
    // Brings the list's images in line with the collection.
    void Rebuild();

    std::unique_ptr<TPngImageCollection, TObjectFree> pngImages_;
};
