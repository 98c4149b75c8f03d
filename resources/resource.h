//{{NO_DEPENDENCIES}}
// Resource ids of Lumetra. This header is also embedded in the program as
// resource IDR_RESOURCE_LLM, which the language tables read to map names to ids:
// keep one definition per line, name and number separated by blanks.
//

// Dialogs
#define IDD_LUMETRA_DIALOG                              102
// Each name here is a key the language tables look up through the embedded copy of this header, so
// renaming a define also changes the name those tables must use.
#define IDD_CODEC_DIALOG                                135
#define IDD_AUDIO_SETTINGS                              145
#define IDD_PLAYLIST_DIALOG                             159
#define IDD_SETTINGS_DIALOG                             170
#define IDD_SHUTDOWN                                    171
#define IDD_UPDATE_DIALOG                               172
#define IDD_SETTINGS_FILEASSOCS                         251
#define IDD_SETTINGS_GENERAL                            252
#define IDD_PLAYBACKDELAY                               253
#define IDD_DEBUG                                       287
#define IDD_SETTINGS_PLAYBACK                           289
#define IDD_SETTINGS_DVD                                290
#define IDD_SETTINGS_VIDEO                              291

// Resources
#define IDR_MENU_Lumetra                                129
#define IDR_MENU_CONTEXT                                225
// This header itself is stored under this id. Its layout of one name and one number per line,
// separated by blanks, is what the reader of this resource depends on.
#define IDR_RESOURCE_LLM                                240
#define IDR_LNG_GERMAN                                  248
#define IDR_LNG_ENGLISH                                 250
#define IDR_LNG_FRANCAIS                                256
#define IDR_LNG_ESPANOL                                 258
#define IDR_LNG_ITALIANO                                261
#define IDR_LNG_SLOVAK                                  262
#define IDR_LNG_GALEGO                                  263
#define IDR_LNG_RUSSIAN                                 267
#define IDR_LNG_MAGYAR                                  268
#define IDR_LNG_HESSISCH                                276
#define IDR_LNG_BAYERISCH                               277
#define IDR_LNG_NEDERLANDS                              280
#define IDR_LNG_POLSKI                                  286
#define IDR_LNG_ELLENIKA                                303
#define IDR_MENU_CDDVD                                  304
#define IDR_MENU_SUBTITLE                               305
#define IDR_MENU_AUDIO                                  306
#define IDR_MENU_PLAYSPEED                              307
#define IDR_MENU_MARK                                   314
#define IDR_MENU_ZOOM                                   315
#define IDR_MENU_PLAYLIST                               316
#define IDR_LNG_PORTBR                                  318
// IDR_LNG1 and IDR_LNG2 sit among the language resources like the other IDR_LNG ids; nothing here
// says more about them.
#define IDR_LNG1                                        323
#define IDR_LNG_TURKISH                                 324
#define IDR_LNG_BOSANSKI                                328
#define IDR_LNG_HRVATSKI                                329
#define IDR_LNG_SRPSKI                                  330
#define IDR_LNG2                                        331
#define IDR_LNG_JAPANESE                                332

// Pictures: icons, cursor, tool-bar strips and the logo
#define IDR_MAINFRAME                                   128
// CHyperlink::OnSetCursor loads this cursor from the resource instance by this id.
#define IDC_HANDPOINT                                   162
#define IDR_MAIN                                        169
// The normal and hover strips are separate resources, so a button image must have the same index
// in both.
#define IDB_TOOLBARNORMAL                               220
#define IDB_TOOLBARHOVER                                222
#define IDR_TEXTFILE                                    246
#define IDR_SELECT_ALL                                  281
#define IDR_DESELECT_ALL                                282
#define IDR_DELETE                                      283
#define IDR_ADD                                         284
#define IDR_PLAY                                        349

// Controls
#define ID_Slider                                       101
#define ID_VolumeSlider                                 142
#define IDC_VIDEO_EDIT                                  1038
// Both IDC_VIDEO_EDIT and IDC_VIDEO_REPLACE are 1038, so the name-to-id table maps two names to
// one control id, and a lookup cannot tell them apart.
#define IDC_VIDEO_REPLACE                               1038
#define IDC_EDIT1                                       1111
#define IDC_BUTTON1                                     1113
// IDC_BUTTON1 and IDC_BUTTON_STREAM share 1113 in the same way.
#define IDC_BUTTON_STREAM                               1113
// The tool-bar button ids run from 2115 to 2144 with gaps. Their values are command ids, separate
// from the 40000-range menu commands even where the actions match.
#define IDTBB_PLAY                                      2115
#define IDTBB_PAUSE                                     2116
#define IDTBB_SEP                                       2117
#define IDTBB_VOLLBILD                                  2118
#define IDTBB_OPEN                                      2119
#define IDTBB_PREVTRACKCHAPTER                          2120
#define IDTBB_STOP                                      2121
#define IDTBB_RESUME                                    2122
#define IDTBB_LOOP                                      2125
#define IDTBB_JUMPLASTPOSITION                          2126
#define IDTBB_NEXTTRACKCHAPTER                          2127
#define IDTBB_MUTE                                      2128
#define IDTBB_SHUTDOWN                                  2129
#define IDTBB_ONTOP                                     2130
#define IDTBB_CLIPPING                                  2134
#define IDTBB_SCREENSHOT                                2136
#define IDTBB_QUIT                                      2140
#define IDTBB_FASTBACKWARD                              2141
#define IDTBB_FASTFORWARD                               2142
#define IDTBB_ROOTMENU                                  2143
#define IDTBB_PLAYLIST                                  2144

// Playlist window and streaming dialog
#define IDD_STREAMING                                   351
#define IDC_PLAYLIST                                    1024
#define IDC_SPIN_PLAYLIST                               1032
#define IDC_BUTTON_SPEICHERN                            1041
#define IDC_BUTTON_OPEN                                 1043
#define IDC_DELETE                                      1044
#define IDC_ADD                                         1045
#define IDC_DELETEALL                                   1046
#define IDC_BUTTON_SPEICHERNUNTER                       1047
#define IDC_TITLE_STREAMING                             1064
#define IDC_EDIT_URL                                    1139

// Menu commands
#define IDM_DATEI_BEENDEN                               40003
// The menu commands are numbered in the 40000 range, and _APS_NEXT_COMMAND_VALUE points past the
// highest of them.
#define IDM_WIEDERGABE_STOPP                            40005
#define IDM_ANSICHT_VOLLBILD                            40007
#define IDM_ANSICHT_ORIGINAL                            40008
#define IDM_WIEDERGABE_WIEDERGABE_PAUSE                 40010
#define IDM_VIDEO_VERGROESSERN_LINKSRECHTS              40011
#define IDM_VIDEO_RESET                                 40012
#define IDM_HILFE_INFO                                  40014
#define IDM_VIDEO_ASPECTRATIO                           40015
#define IDM_VIDEO_VERGROESSERN_OBENUNTEN                40016
#define IDM_VIDEO_VERKLEINERN_LINKSRECHTS               40017
#define IDM_AUDIO_STUMM                                 40020
#define IDM_AUDIO_SETTINGS                              40021
#define IDM_AUDIO_AUDIOTRACKOEFFNEN                     40022
#define IDM_VIDEO_VERKLEINERN_OBENUNTEN                 40023
#define IDM_DATEI_SCHLIESSEN                            40024
#define IDM_VIDEO_FILLSCREEN                            40025
#define IDM_VIDEO_FILLSCREENWITHOUTCLIPPING             40026
#define IDM_PLAYLIST_OEFFNEN                            40028
#define IDM_PLAYLIST_SPEICHERN                          40032
#define IDM_PLAYLIST_ERSTERTITEL                        40033
#define IDM_PLAYLIST_NAECHSTERTITEL                     40034
#define IDM_PLAYLIST_LETZTERTITEL                       40035
#define IDM_VIDEO_EIGENSCHAFTEN                         40038
#define IDM_PLAYLIST_SPEICHERNUNTER                     40040
#define IDM_PLAYLIST_VORHERIGERTITEL                    40041
#define IDM_HILFE_HILFE                                 40042
#define IDM_DATEI_EINSTELLUNGEN                         40043
#define IDM_WIEDERGABE_NORMAL                           40050
#define IDM_WIEDERGABE_SHUTDOWN                         40051
#define IDM_WIEDERGABE_SPRINGELETZTESTELLE              40054
#define IDM_HILFE_UPDATE                                40055
#define IDM_VIDEO_TOGGLECLIPPINGFULL                    40056
#define IDM_WIEDERGABE_SCHNELLESZURUECKSPULEN           40057
#define IDM_WIEDERGABE_SCHNELLESVORSPULEN               40058
#define IDM_AUDIO_LEISER                                40059
#define IDM_AUDIO_LAUTER                                40060
#define IDM_WIEDERGABE_ENDLOSSCHLEIFE                   40061
#define IDM_WIEDERGABE_MARKIERUNGSANFANGSETZEN          40062
#define IDM_WIEDERGABE_MARKIERUNGSENDESETZEN            40063
#define IDM_WIEDERGABE_ALLESMARKIEREN                   40064
#define IDM_WIEDERGABE_SPRINGEZUMARKIERUNGSVIDEOANFANG  40074
#define IDM_WIEDERGABE_SPRINGEZUMARKIERUNGSVIDEOENDE    40075
#define IDM_VIDEO_SCREENSHOT                            40077
#define IDM_ANSICHT_TOOLBAR                             40078
#define IDM_ANSICHT_STATUSBAR                           40080
#define IDM_ANSICHT_MENUBAR                             40082
#define IDM_ANSICHT_VIDEOPUR                            40092
#define IDM_ANSICHT_POSITIONSBAR                        40094
#define IDM_ANSICHT_TITLEBAR                            40095
#define IDM_ANSICHT_WIEDERHERSTELLEN                    40097
#define IDM_ANSICHT_MINIMIEREN                          40098
#define IDM_ANSICHT_MAXIMIEREN                          40099
#define IDM_ANSICHT_IMMEROBEN                           40103
#define IDM_DATEI_OEFFNEN                               40104
#define IDM_DONATE_DONATE                               40106
#define IDM_PLAYSPEED_PLAYFASTBACKWARDS                 40109
#define IDM_PLAYSPEED_PLAYSLOWFORWARDS                  40110
#define IDM_PLAYSPEED_PLAYFASTFORWARDS                  40124
#define IDM_PLAYSPEED_PLAYSLOWBACKWARDS                 40125
#define IDM_DATEI_CDDVDABSPIELEN                        40128
#define IDM_DATEI_ZULETZTGEOEFFNET                      40130
#define IDM_WIEDERGABE_STREAMS                          40131
#define IDM_WIEDERGABE_STREAMS_AUDIO                    40132
#define IDM_WIEDERGABE_STREAMS_SUBTITLE                 40133
#define IDM_WIEDERGABE_STREAMS_ANGLE                    40134
#define IDM_WIEDERGABE_STREAMS_CHAPTER                  40138
#define IDM_WIEDERGABE_ABSPIELGESCHWINDIGKEIT           40139
#define IDM_WIEDERGABE_AUDIO                            40140
#define IDM_NAVIGATION_MARKIERUNG                       40141
#define IDM_ANSICHT_ZOOM                                40142
#define IDM_EXTRAS_PLAYLIST                             40143
#define IDM_EXTRAS_DSFILTER                             40144
#define IDM_NAVIGATION_PLAYNEXTCHAPTER                  40145
#define IDM_NAVIGATION_RESUME                           40146
#define IDM_NAVIGATION_SHOWSUBPICTUREMENU               40147
#define IDM_NAVIGATION_SHOWAUDIOMENU                    40148
#define IDM_NAVIGATION_SHOWCHAPTERMENU                  40149
#define IDM_NAVIGATION_SHOWANGLEMENU                    40150
#define IDM_NAVIGATION_SHOWTOPMENU                      40151
#define IDM_NAVIGATION_SHOWROOTMENU                     40152
#define IDM_NAVIGATION_RETURNFROMSUBMENU                40153
#define IDM_NAVIGATION_PLAYPREVIOUSCHAPTER              40154
#define IDM_NAVIGATION_REPLAYCHAPTER                    40155
#define IDM_DVD_OPENFOLDER                              40156
#define IDM_FILE_SAVE_AS                                40158
#define IDM_PLAYLIST_SHUFFLE                            40161
#define IDM_PLAYLIST_EDITOR                             40162
#define IDM_FILE_STREAMING                              40163
// This id stands far outside the other menu commands' range, so the editor's next-command counter
// does not cover it.
#define IDM_WIEDERGABE_STREAMS_SUBTITLE_OFF             61999

// Timers
#define ID_Clock_Timer                                  104
// Timer ids only need to be unique among the timers of one window, so they may repeat numbers used
// by unrelated resources.
#define ID_MouseMove_Timer                              143

// Small dialogs: the about box, audio settings and media properties
#define IDD_INFO                                        146
// A string-table id placed in the dialogs' group, with a number in the same low range as the
// dialog templates.
#define IDS_EMAIL                                       106
#define IDC_LIST_CODEC                                  1009
#define IDC_BUTTON_EIGENSCHAFTEN                        1007
#define IDC_BUTTON_OK                                   1014
#define IDC_SLIDER_VOLUME                               1017
#define IDC_BUTTON_RESET                                1018
#define IDC_SLIDER_BALANCE                              1019
#define IDC_DURATION                                    1020
#define IDC_PROGRAMMING                                 1021
#define IDS_HOMEPAGE                                    1035
#define IDC_BUTTON_ABBRECHEN                            1042
#define IDC_TXT_BALANCE                                 1063
#define IDC_TXT_LAUTSTAERKE                             1071
#define IDC_TXT_FILTER                                  1072
#define IDC_TXT_INFO                                    1073
#define IDC_TXT_DURATION                                1074
#define IDC_BUTTON_SCHLIESSEN                           1075

// Settings dialog and its pages
#define IDD_SETTINGS_LANGUAGE                           243
#define IDD_SETTINGS_DREAMBOX                           352
#define IDD_SETTINGS_VDR                                353
#define IDC_TREE_SETTINGS                               1060
#define IDC_TXT_CATEGORY                                1076
#define IDC_LANGUAGELIST                                1077
#define IDC_GENERAL_INSTANCE                            1081
#define IDC_PLAYBACK_FULLSCREEN                         1083
#define IDC_PLAYBACK_AUTOSTARTVIDEO                     1085
#define IDC_PLAYBACK_JUMPTOLASTPOS                      1087
#define IDC_GENERAL_POWER                               1088
#define IDC_PROCESSPRIORITY                             1089
#define IDC_TOOLBARPOS                                  1090
#define IDC_GENERAL_TITLE_SNAPSHOTDIR                   1091
#define IDC_GENERAL_SELECTDIR                           1092
#define IDC_GENERAL_SNAPSHOTDIR                         1093
#define IDC_VIDEO_TITLE_DISPLAYSETTINGS                 1095
#define IDC_DISPLAYSETTINGS                             1096
#define IDC_GENERAL_TITLE_PROCESSPRIORITY               1097
#define IDC_GENERAL_TITLE_TOOLBARPOS                    1099
#define IDC_PLAYBACK_TITLE_PLAYDELAY                    1100
#define IDC_PLAYBACK_JUMPING_RANGE                      1101
#define IDC_VIDEO_RENDERER                              1102
#define IDC_GENERAL_TITLE_SNAPSHOTFILETYPE              1103
#define IDC_PLAYBACK_PLAYBACKDELAY                      1105
#define IDC_GENERAL_SNAPSHOTFILETYPE                    1106
#define IDC_PLAYBACK_EDIT_JUMPINGRANGE                  1110
#define IDC_EDIT_NEWFILEASSOC                           1112
#define IDC_BUTTON_DELETE                               1114
#define IDC_BUTTON_ADD                                  1116
#define IDC_BUTTON_ASSOCIATE_CATEGORY                   1118
#define IDC_BUTTON_UNASSOCIATE_CATEGORY                 1120
#define IDC_LIST_FILEASSOCS                             1123
#define IDC_BUTTON_STANDARD_SETTINGS                    1127
#define IDC_PLAYBACK_SECONDS                            1128
#define IDC_PLAYBACK_JUMPING_RANGE_SECONDS              1130
#define IDC_DVD_ENABLE_SUBTITLES_BY_DEFAULT             1133
#define IDC_MONITOR                                     1134
#define IDC_VIDEO_TITLE_DISPLAYDEVICE                   1135
#define IDC_GENERAL_KEEP_WINDOW_SIZE                    1136
#define IDC_GENERAL_KEEP_WINDOW_POS                     1137
#define IDC_VIDEO_TITLE_VIDEO_RENDERER                  1138
#define IDC_GENERAL_CENTER_WINDOW                       1142
// This timer id is grouped with the settings dialog and follows the same per-window uniqueness as
// the other timers.
#define ID_Settings_Timer                               144

// Countdown dialogs
#define IDC_COUNTDOWN                                   1055
#define IDC_TXT_AUTOSHUTDOWN                            1070
#define IDC_TXT_PLAYBACK_IN                             1107
// The countdown dialogs' timer id.
#define ID_Shutdown_Timer                               114

// Update dialog
#define IDC_PROGRESS1                                   1057
#define IDC_TXT_STATUS                                  1059
#define IDC_TXT_HISTORY                                 1131
#define IDC_LIST_HISTORY                                1132
// The update dialog's timer id.
#define ID_Update_Timer                                 116

// The shield icon's line is separated by tabs only, so the language tables'
// name-to-id table cannot see it; the program loads it by number.
#define IDR_SHIELD			350

// Next default values for new objects
//
#ifdef APSTUDIO_INVOKED
#ifndef APSTUDIO_READONLY_SYMBOLS
#define _APS_NEXT_RESOURCE_VALUE        352
// These counters are read only under APSTUDIO_INVOKED by the resource editor, which uses them to
// suggest numbers for new symbols. They are hidden from the normal compile and do not affect the
// built program.
#define _APS_NEXT_COMMAND_VALUE         40164
// The next control number the editor will suggest. It does not check the number against the ids
// already defined above.
#define _APS_NEXT_CONTROL_VALUE         1114
// The next symbol value the editor will suggest for new symbols.
#define _APS_NEXT_SYMED_VALUE           101
#endif
#endif
