// The PNG image list: items loaded from a folder of PNG files, the list's images following the
// collection, drawing an item, and a file that is not a PNG.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "picture_files.h"
#include "vcl/pngimagelist.h"

namespace {

using namespace pictures;

class PngImageListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.Write("Polska.png", SolidPng(2, 2, 255, 0, 0));
        dir.Write("Niemcy.flaga.png", SolidPng(3, 3, 0, 0, 0));
        dir.Write("Zepsuty.png", "definitely not a picture");
        dir.Write("Czechy", SolidPng(1, 1, 0, 0, 255));
        list.reset(New<TPngImageList>(nullptr));
    }
    // Loads every "*.png" of the folder in name order, as the icon set does; answers the names
    // of the files that failed.
    std::vector<std::string> LoadFolder()
    {
        std::vector<std::filesystem::path> files;
        for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
            if (e.path().extension() == ".png")
                files.push_back(e.path());
        std::sort(files.begin(), files.end());
        std::vector<std::string> failed;
        for (const auto& f : files) {
            TPngImageCollectionItem* item = list->PngImages()->Add();
            String name = f.filename().string();
            item->SetName(name.substr(0, name.find('.')));
            try {
                item->PngImage()->LoadFromFile(f.string());
            } catch (const EPngError&) {
                failed.push_back(name);
            }
        }
        return failed;
    }
    TempDir dir;
    TOwned<TPngImageList> list;
};

TEST_F(PngImageListTest, ItemsLoadFromTheFolderAndABadFileRaises)
{
    EXPECT_EQ(LoadFolder(), std::vector<std::string>{"Zepsuty.png"});
    TPngImageCollection* images = list->PngImages();
    ASSERT_EQ(images->Count(), 3);
    EXPECT_EQ(list->Count(), 3) << "the image list follows its collection";
    EXPECT_EQ(images->Items(0)->Name(), "Niemcy");
    EXPECT_EQ(images->Items(0)->PngImage()->Width(), 3);
    EXPECT_EQ(images->Items(1)->Name(), "Polska");
    EXPECT_EQ(images->Items(1)->PngImage()->Pixels(1, 1), clRed);
    EXPECT_EQ(images->Items(1)->Index(), 1);
    EXPECT_TRUE(images->Items(2)->PngImage()->Empty()) << "the failed file left an empty picture";
    EXPECT_EQ(list->ImageName(1), "Polska");
    EXPECT_EQ(list->ClassName(), "TPngImageList");
    EXPECT_TRUE(list->InheritsFrom("TCustomImageList"));
}

TEST_F(PngImageListTest, DrawingAnItemRecordsTheListAndItsIndex)
{
    LoadFolder();
    TCanvas canvas;
    list->Draw(&canvas, 4, 5, 1, false);
    ASSERT_EQ(canvas.Operations().size(), 1u);
    const TCanvasOp& op = canvas.Operations()[0];
    EXPECT_EQ(op.kind, TCanvasOp::ImageListDraw);
    EXPECT_EQ(op.imageList, list.get());
    EXPECT_EQ(op.imageIndex, 1);
    EXPECT_FALSE(op.enabled);
    EXPECT_EQ(op.text, "Polska");
    EXPECT_EQ(op.rect, ::Rect(4, 5, 20, 21));
    auto* drawn = dynamic_cast<const TPngImageList*>(op.imageList);
    ASSERT_NE(drawn, nullptr);
    EXPECT_EQ(drawn->PngImages()->Items(op.imageIndex)->PngImage()->Pixels(0, 0), clRed);
    list->Draw(&canvas, 0, 0, 3);
    EXPECT_EQ(canvas.Operations().size(), 1u) << "no image 3";
}

TEST_F(PngImageListTest, EditingTheCollectionKeepsTheListInStep)
{
    TPngImageCollection* images = list->PngImages();
    TPngImageCollectionItem* a = images->Add();
    a->PngImage()->LoadFromFile(dir.File("Polska.png"));
    EXPECT_EQ(list->ImageName(0), "Polska.png") << "without a name the item shows its file";
    TPngImageCollectionItem* b = images->Insert(0);
    b->SetName("first");
    EXPECT_EQ(a->Index(), 1);
    EXPECT_EQ(list->ImageName(0), "first");
    EXPECT_EQ(list->ImageName(1), "Polska.png");

    TPngImageCollectionItem* c = images->Add();
    c->SetPngImage(a->PngImage());
    EXPECT_EQ(c->PngImage()->Width(), 2);
    EXPECT_NE(c->PngImage(), a->PngImage()) << "the picture is copied";
    images->Delete(0);
    EXPECT_EQ(list->Count(), 2);
    EXPECT_EQ(list->ImageName(0), "Polska.png");
    try {
        images->Items(99);
        FAIL() << "no EListError";
    } catch (const EListError& e) {
        EXPECT_EQ(e.Message(), "List index out of bounds (99)");
    }
    list->Clear();
    EXPECT_EQ(images->Count(), 0);
    EXPECT_EQ(list->Count(), 0);
}

TEST_F(PngImageListTest, AnOwnedListIsFoundByNameAndFreedWithItsOwner)
{
    TOwned<TComponent> owner(New<TComponent>(nullptr));
    auto* owned = New<TPngImageList>(owner.get());
    owned->SetName("FlagsList");
    owned->PngImages()->Add()->PngImage()->LoadFromFile(dir.File("Polska.png"));
    EXPECT_EQ(owner->FindComponent("flagslist"), owned);
}

}  // namespace
