#pragma once
// The viewer's resources in the framework's resource table: the main dialog template and the
// application icon.

// Registers them on the first call; later calls do nothing.
void EnsureAppResources();
