#pragma once

class TmainFrm;

// The collected links (Panel8), the web browser (Panel10), "E-map", "Manual" and "Contact us"
// in the main window.
void InstallWebPages(TmainFrm &frame);
