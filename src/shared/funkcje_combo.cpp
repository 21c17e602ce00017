// Dictionary combo boxes of the editors, filled from a query: one item per row, the row's id as
// the item's object.
#include <algorithm>
#include <utility>

#include "shared/funkcje.h"
#include "shared/scope_exit.h"

int CountLeadingSpecialChars(const String& text)
{
    int count = 0;
    while (count < static_cast<int>(text.size()) && text[count] >= ' ' && text[count] <= '\'')
        ++count;
    return count;
}

void FillComboFromQuery(TDataSet* query, const String& textField, const String& idField, bool closeAfterwards,
                        bool addNoneItem, TCustomComboBox* combo)
{
    auto* qvrCombo = dynamic_cast<TQVRComboBox*>(combo);
    if (!qvrCombo && !dynamic_cast<TQVRComboBoxnew*>(combo))
        return;
    if (!query)
        return;

    const TCursor previousCursor = Screen->Cursor();
    Screen->SetCursor(crHourGlass);
    TScopeExit restoreCursor([&] { Screen->SetCursor(previousCursor); });

    combo->Clear();
    TStringList items;
    int widest = -1;
    {
        query->DisableControls();
        TScopeExit enableControls([&] { query->EnableControls(); });
        query->Close();
        OpenDataSetWithRetry(query);
        query->First();
        if (qvrCombo)
            qvrCombo->Canvas()->Font()->Assign(qvrCombo->Font());
        for (; !query->Eof(); query->Next()) {
            const String text = query->FieldByName(textField)->AsString();
            const NativeInt id = query->FieldByName(idField)->AsInteger();
            items.AddObject(text, IntegerObject(id));
            if (qvrCombo)
                widest = std::max(widest, qvrCombo->Canvas()->TextWidth(text));
        }
        enableControls.Run();
        if (closeAfterwards)
            query->Close();
    }
    combo->Items()->Assign(&items);
    if (qvrCombo && widest > -1)
        SetComboDropDownWidth(qvrCombo, widest);

    if (addNoneItem) {
        String none = "(" + AnsiLowerCase(GetResourceText("Resstrings_IDS_RapBrak")) + ")";
        // Blanks keep the none item ahead of items that sort before letters.
        if (combo->Sorted()) {
            int blanks = 0;
            for (int i = 0; i < combo->Items()->Count(); ++i)
                blanks = std::max(blanks, CountLeadingSpecialChars(combo->Items()->Get(i)));
            none = String(static_cast<std::size_t>(blanks), ' ') + none;
        }
        combo->Items()->InsertObject(0, none, nullptr);
        combo->SetItemIndex(0);
    }
}
