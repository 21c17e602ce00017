// Column summaries and the record count.
//
// Not built yet: no summary is computed and the record count is not shown.
#include "ramka/ramka_lista_fr.h"

String Tramka_lista_frame::BuildSummarySql(const String&, const std::vector<String>&, const String&) { return String(); }
void Tramka_lista_frame::ShowSummaryRow(TDataSet*) {}
void Tramka_lista_frame::ShowSummaryRows(TDataSet*) {}
void Tramka_lista_frame::ShowRecordCount() {}
String Tramka_lista_frame::FormatSummaryText(const String& text, const String&) { return text; }
void Tramka_lista_frame::CalculateSummaries() {}

bool Tramka_lista_frame::UsesClientSummaries()
{
    return !summaryColumns.empty() && PodsumowanieHeader->Visible() && !summariesSuspended;
}

void Tramka_lista_frame::KopiujdoschowkaClick(TObject*) {}

// Not built yet: sections keep the places and widths the cell painting gives them.
void Tramka_lista_frame::FollowSummarySection(int) {}
void Tramka_lista_frame::ClearHiddenSummarySections() {}
