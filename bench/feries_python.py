"""The French public holidays of a range of years from Debian's python3-holidays, printed as
dorvane-feries prints its own: the date, a tab and the name, one per line."""
import sys

import holidays

premiere, derniere = int(sys.argv[1]), int(sys.argv[2])
feries = holidays.France(years=range(premiere, derniere + 1))
sortie = sys.stdout
for jour, nom in sorted(feries.items()):
    sortie.write(f"{jour.isoformat()}\t{nom}\n")
