#pragma once
// The club's account window as the program opens it: every tab installed.

class QWidget;
class ServiceSession;
class TFAcc1;
struct ProgramState;

// A new account window with all six tabs; it frees itself when closed.
TFAcc1* NewAccountWindow(ProgramState& program, ServiceSession& session, QWidget* parent = nullptr);
