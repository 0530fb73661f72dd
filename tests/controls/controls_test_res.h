#pragma once

#define IDD_HOST 500
#define IDC_SLIDER 101
#define IDC_NUMBER 102
#define IDC_LOGO 7023
#define IDC_LOGO2 7024
#define IDC_NOFACE 7030
