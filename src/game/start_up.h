#pragma once
// Steps of the start-up that need the services.

struct ProgramState;
class ServiceSession;

// The start report to the usage statistics, unless this is the maker's own copy. The first
// start of an installation is reported as such until a report of it succeeds; the settings
// are written whenever a report was sent.
void ReportStart(ProgramState& program, ServiceSession& session);
