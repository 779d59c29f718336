/* The number of the application icon among zelvora.exe's resources: the
   program's first icon group, the one Explorer shows. Read by the resource
   compiler too. */
#define APPLICATION_ICON 1
