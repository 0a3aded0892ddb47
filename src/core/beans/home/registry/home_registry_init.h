#pragma once

// Fills the parameter registry and then the card registry. Runs once early
// in the main shell's start, before any layout is read; titles and labels
// take the language active then. Running it again replaces every entry with
// an equal one.
namespace HomeRegistryInit {
void initialize();
}

namespace ParamAutoRegister {
void registerAll();
}

namespace CardAutoRegister {
void registerAll();
}
