// Deleting several records of a list on a worker thread, under the progress dialog.
#pragma once

#include "ramka/Progress_unit.h"
#include "ramka/ramka_lista_fr.h"

// The deletion worker: the frame's selected records, one Usuwanie_rekordu each, on a connection
// of its own, a step message to the dialog before each; stops after the record in progress when
// the dialog was cancelled.
void doSmth(Tramka_lista_frame* frame, progress_handle progress);

// How many times the worker tries to connect before it gives the run up, and the wait between.
inline constexpr int kWorkerConnectAttempts = 3;
inline constexpr DWORD kWorkerConnectRetryMs = 1000;

// "Resstrings_IDS_Usuniecie_nieudane" translated by the host, else the module's own text.
String DeleteFailedText();
