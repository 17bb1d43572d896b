#pragma once
// The start-up login from the saved club user file.

struct ProgramState;
class ServiceSession;

// Logs the member of the saved club user file in: the club state becomes "logged in" on
// success and stays "not logged in" otherwise. No request is made without a readable file,
// nor for a nick or password that the account window would not send either.
void LoginFromUserFile(ProgramState& program, ServiceSession& session);
