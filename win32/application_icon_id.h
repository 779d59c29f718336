/* The number of the application icon among the resources of zelvora.exe and
   zelvora-cli.exe: each program's first icon group, the one Explorer shows.
   Read by the resource compiler too. */
#define APPLICATION_ICON 1
