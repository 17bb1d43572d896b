#pragma once
// Registers the embedded fonts and maps the family names the layouts use onto them:
// "Comic Sans MS" -> Comic Neue, "Arial" -> Liberation Sans, "Tahoma" -> DejaVu Sans.

// Needs the application object; later calls do nothing.
void RegisterFonts();
