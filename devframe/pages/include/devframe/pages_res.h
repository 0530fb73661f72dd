// Resource ids of the framework's pages (read by C++ and by windres).
#pragma once

// The logo page: its template, the logo button and the group box around it.
#define IDD_LOGO_PAGE 7025
#define IDC_LOGO_BUTTON 7023
#define IDC_LOGO_FRAME 1078
