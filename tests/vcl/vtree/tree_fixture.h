// A check-box list on a shown form, laid out as the print column chooser lays out its tree:
// 400 x 400 at (10, 10), a visible header with columns of 25, 240 and 105 pixels, check support,
// full-row selection, indent 0, one pointer of node data per node. Every event is logged.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vcl/forms.h"
#include "vcl/scripted_driver.h"
#include "vcl/virtualtrees.h"

namespace vtreetest {

struct Entry {
    int state;
    String caption;
    int width;
};

class TreeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        driver = UseScriptedDriver();
        form = New<TForm>(nullptr);
        form->SetBorderStyle(bsNone);
        form->SetBounds(0, 0, 600, 500);
        tree = New<TVirtualStringTree>(form);
        tree->SetParent(form);
        tree->SetBounds(10, 10, 400, 400);
        tree->SetNodeDataSize(sizeof(Entry*));
        tree->SetIndent(0);
        tree->TreeOptions()->MiscOptions |= toCheckSupport;
        tree->TreeOptions()->SelectionOptions |= toFullRowSelect;
        tree->TreeOptions()->PaintOptions &= ~toShowTreeLines;
        tree->Header()->SetOptions(tree->Header()->Options() | hoVisible);
        const std::pair<int, const char*> columns[] = {{25, ""}, {240, "Nazwa kolumny"}, {105, "Szerokość"}};
        for (const auto& [width, text] : columns) {
            TVirtualTreeColumn* c = tree->Header()->Columns()->Add();
            c->SetWidth(width);
            c->SetText(text);
        }
        entries = {{2, "Alpha", 60}, {2, "Beta", 0}, {0, "Gamma", 0}, {2, "Delta", 120}, {0, "Epsilon", 0}};
        Wire(tree);
    }
    void TearDown() override
    {
        form->Free();
        SetInteractionDriver(nullptr);
    }

    void Wire(TBaseVirtualTree* t)
    {
        t->OnInitNode = [this](TBaseVirtualTree* sender, PVirtualNode parent, PVirtualNode node,
                               TVirtualNodeInitStates&) {
            EXPECT_EQ(parent, nullptr);
            Entry*& data = *sender->GetNodeData<Entry*>(node);
            data = &entries.at(node->Index);
            node->CheckType = ctCheckBox;
            node->CheckState = static_cast<TCheckState>(data->state);
            ++inits;
        };
        if (auto* s = dynamic_cast<TCustomVirtualStringTree*>(t))
            s->OnGetText = [](TBaseVirtualTree* sender, PVirtualNode node, TColumnIndex column, TVSTTextType,
                              String& text) {
                Entry* e = *sender->GetNodeData<Entry*>(node);
                text = column == 1 ? e->caption : column == 2 && e->width ? IntToStr(e->width) : String();
            };
        t->OnChecking = [this](TBaseVirtualTree*, PVirtualNode node, TCheckState& state, bool& allowed) {
            Log("checking " + IntToStr(node->Index) + " to " + IntToStr(state));
            if (refuseChecks)
                allowed = false;
        };
        t->OnChecked = [this](TBaseVirtualTree*, PVirtualNode node) {
            Log("checked " + IntToStr(node->Index) + " " + IntToStr(node->CheckState));
        };
        t->OnFocusChanging = [this](TBaseVirtualTree*, PVirtualNode oldNode, PVirtualNode newNode, TColumnIndex oldColumn,
                                    TColumnIndex newColumn, bool& allowed) {
            Log("focus changing " + Name(oldNode) + "/" + IntToStr(oldColumn) + " to " + Name(newNode) + "/" +
                IntToStr(newColumn));
            if (refuseFocus)
                allowed = false;
        };
        t->OnFocusChanged = [this](TBaseVirtualTree*, PVirtualNode node, TColumnIndex column) {
            Log("focus changed " + Name(node) + "/" + IntToStr(column));
        };
        t->OnChange = [this](TBaseVirtualTree*, PVirtualNode node) { Log("change " + Name(node)); };
        t->OnNodeClick = [this](TBaseVirtualTree*, const THitInfo& hit) {
            lastHit = hit;
            Log("node click " + Name(hit.HitNode) + " column " + IntToStr(hit.HitColumn));
        };
        t->OnFreeNode = [this](TBaseVirtualTree*, PVirtualNode node) { Log("free " + Name(node)); };
    }

    static String Name(PVirtualNode node) { return node ? IntToStr(node->Index) : String("none"); }
    void Log(const String& s) { log.push_back(s); }
    std::vector<String> TakeLog()
    {
        std::vector<String> l;
        l.swap(log);
        return l;
    }
    // The n-th node (initialising it).
    PVirtualNode Node(unsigned n)
    {
        PVirtualNode node = tree->GetFirst();
        for (unsigned i = 0; i < n && node; ++i)
            node = tree->GetNext(node);
        return node;
    }
    void Fill(unsigned count)
    {
        while (entries.size() < count)
            entries.push_back({0, "Row " + IntToStr(static_cast<int>(entries.size())), 0});
        tree->SetRootNodeCount(count);
    }

    std::shared_ptr<TScriptedDriver> driver;
    TForm* form = nullptr;
    TVirtualStringTree* tree = nullptr;
    std::vector<Entry> entries;
    std::vector<String> log;
    THitInfo lastHit;
    int inits = 0;
    bool refuseChecks = false;
    bool refuseFocus = false;
};

}  // namespace vtreetest
