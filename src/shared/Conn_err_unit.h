// The connection-lost dialog: shown modally while the SQL server cannot be reached. It probes the
// server every 5 seconds; once the server answers and the lost connection is re-established it
// enables its restart button. The user leaves it by closing the program (modal result 2) or by
// restarting the host through its launcher; either way the host process ends. The texts stay the
// form's own, whatever the user's language.
#pragma once

#include "ado/adodb.h"
#include "vcl/extctrls.h"
#include "vcl/forms.h"
#include "vcl/stdctrls.h"

class Tconn_err_form : public TForm {
    KYV_CLASS(Tconn_err_form, TForm)
public:
    // Tag: 0 created or reconnected, 1 showing and waiting.
    Tconn_err_form(TComponent* owner, TADOConnection* connection);

    TLabel* Label1;
    TLabel* Label2;
    TButton* mxFlatButton1;
    TButton* uruchom;
    TTimer* check_con_timer;

    void FormShow(TObject* sender);
    void check_con_timerTimer(TObject* sender);
    void mxFlatButton1Click(TObject* sender);
    void uruchomClick(TObject* sender);

    TADOConnection* connection;  // the connection that was lost, not owned
};

// The one connection-lost window of the host process, kept by Kelmont.dll for every module; null
// when there is none.
TForm* GetHostConnErrWindow();
void SetHostConnErrWindow(TForm* window);
// Starts the host's launcher "launcherKYV.exe" hidden with "-relogin", when it is there.
void RelaunchHost();
