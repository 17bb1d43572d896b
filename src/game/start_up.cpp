#include "game/start_up.h"

#include "online/service_session.h"
#include "state/program_state.h"
#include "ui/settings_file.h"

void ReportStart(ProgramState& program, ServiceSession& session) {
    if (program.ChampionsFile.MakerLabel())
        return;
    Settings& settings = program.SettingsValues;
    const bool first = !settings.Registered;
    const bool counted = session.StatStartup(first);
    if (first)
        settings.Registered = counted;
    WriteSettings(settings);
}
