#pragma once
// The shell manager the application creates during start-up; it offers nothing this program uses.
class CShellManager {
public:
    CShellManager() = default;
};
