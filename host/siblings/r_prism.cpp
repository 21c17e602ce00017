// r_prism.dll stand-in: the host's report module. A print job is recorded in the host's action log.
#include "host_settings.h"
#include "hostapi/siblings.h"

extern "C" {

BOOL DllEntryPoint(HINSTANCE, DWORD, LPVOID) { return TRUE; }

void _run_crystal_ext(UnicodeString* result, TWinControl*, TApplication*, int, crystal_param job, int option,
                      bool preview, UnicodeString*, int*, int, int, int, int, int, int)
{
    host::LogHostAction("report " + job.report_file.ToString() + " option " + std::to_string(option) +
                        (preview ? " preview" : " print") + " params " + std::to_string(job.params.size()) +
                        " fields " + std::to_string(job.fields.size()));
    if (result)
        *result = UnicodeString();
}

}  // extern "C"
