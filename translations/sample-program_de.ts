<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CheckFile</name>
    <message>
        <source>this command cannot be sent: %1</source>
        <translation>dieser Befehl kann nicht gesendet werden: %1</translation>
    </message>
    <message>
        <source>%1 is not a query (?:, I: or Q:), so no reply is read and none can be expected</source>
        <translation>%1 ist keine Abfrage (?:, I: oder Q:), daher wird keine Antwort gelesen, und es kann keine erwartet werden</translation>
    </message>
    <message>
        <source>expected -- or the end of the line, not &quot;%1&quot;</source>
        <translation>erwartet -- oder das Zeilenende, nicht „%1“</translation>
    </message>
    <message>
        <source>expected =, ~, -- or the end of the line after the command %1; a command with a blank in it goes in double quotes</source>
        <translation>erwartet =, ~, -- oder das Zeilenende nach dem Befehl %1; ein Befehl mit einem Leerzeichen darin steht in Anführungszeichen</translation>
    </message>
    <message>
        <source>expected =, ~, -- or the end of the line, not &quot;%1&quot;</source>
        <translation>erwartet =, ~, -- oder das Zeilenende, nicht „%1“</translation>
    </message>
    <message>
        <source>this double quote is never closed</source>
        <translation>dieses Anführungszeichen wird nie geschlossen</translation>
    </message>
    <message>
        <source>after ~ comes a pattern in double quotes</source>
        <translation>nach ~ folgt ein Muster in Anführungszeichen</translation>
    </message>
    <message>
        <source>this is no regular expression: %1</source>
        <translation>das ist kein regulärer Ausdruck: %1</translation>
    </message>
    <message>
        <source>after = comes a reply in double quotes, a number, or a range such as 20 .. 30 C</source>
        <translation>nach = folgt eine Antwort in Anführungszeichen, eine Zahl oder ein Bereich wie 20 .. 30 C</translation>
    </message>
    <message>
        <source>after .. comes the range&apos;s high end, a number</source>
        <translation>nach .. folgt das obere Ende des Bereichs, eine Zahl</translation>
    </message>
    <message>
        <source>the range&apos;s high end %1 is below its low end %2</source>
        <translation>das obere Ende %1 des Bereichs liegt unter seinem unteren Ende %2</translation>
    </message>
    <message>
        <source>this is not UTF-8 text</source>
        <translation>das ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>it is larger than %1 MiB, too large for a check file</source>
        <translation>sie ist größer als %1 MiB, zu groß für eine Prüfdatei</translation>
    </message>
</context>
<context>
    <name>CheckWindow</name>
    <message>
        <source>&amp;Open...</source>
        <translation>Ö&amp;ffnen...</translation>
    </message>
    <message>
        <source>&amp;Run</source>
        <translation>&amp;Ausführen</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>Anhal&amp;ten</translation>
    </message>
    <message>
        <source>Check - Sample Program</source>
        <translation>Prüfung - Sample Program</translation>
    </message>
    <message>
        <source>No check file is open.</source>
        <translation>Keine Prüfdatei ist geöffnet.</translation>
    </message>
    <message>
        <source>Steps</source>
        <translation>Schritte</translation>
    </message>
    <message>
        <source>Step</source>
        <translation>Schritt</translation>
    </message>
    <message>
        <source>Command</source>
        <translation>Befehl</translation>
    </message>
    <message>
        <source>Expected</source>
        <translation>Erwartet</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antwort</translation>
    </message>
    <message>
        <source>Outcome</source>
        <translation>Ergebnis</translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Dauer</translation>
    </message>
    <message>
        <source>Open Check File</source>
        <translation>Prüfdatei öffnen</translation>
    </message>
    <message>
        <source>Check files (*.check);;All files (*)</source>
        <translation>Prüfdateien (*.check);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>Line %1, column %2</source>
        <translation>Zeile %1, Spalte %2</translation>
    </message>
    <message>
        <source>The check file could not be read: %1.</source>
        <translation>Die Prüfdatei ließ sich nicht lesen: %1.</translation>
    </message>
    <message>
        <source>The check file has a mistake, listed above; nothing can be run until it is mended.</source>
        <translation>Die Prüfdatei hat einen Fehler, oben aufgeführt; nichts kann laufen, bis sie berichtigt ist.</translation>
    </message>
    <message>
        <source>The check file has %1 mistakes, listed above; nothing can be run until it is mended.</source>
        <translation>Die Prüfdatei hat %1 Fehler, oben aufgeführt; nichts kann laufen, bis sie berichtigt ist.</translation>
    </message>
    <message>
        <source>One step, not run yet.</source>
        <translation>Ein Schritt, noch nicht ausgeführt.</translation>
    </message>
    <message>
        <source>%1 steps, not run yet.</source>
        <translation>%1 Schritte, noch nicht ausgeführt.</translation>
    </message>
    <message>
        <source>Running on %1...</source>
        <translation>Läuft an %1...</translation>
    </message>
    <message>
        <source>Stopped after %1 of %2 steps: %3 passed, %4 failed.</source>
        <translation>Angehalten nach %1 von %2 Schritten: %3 bestanden, %4 fehlgeschlagen.</translation>
    </message>
    <message>
        <source>Step %1 failed, and the check stopped there: %2</source>
        <translation>Schritt %1 ist fehlgeschlagen, und die Prüfung hielt dort an: %2</translation>
    </message>
    <message>
        <source>%1. The check stopped there.</source>
        <translation>%1. Die Prüfung hielt dort an.</translation>
    </message>
    <message>
        <source>The step passed.</source>
        <translation>Der Schritt hat bestanden.</translation>
    </message>
    <message>
        <source>All %1 steps passed.</source>
        <translation>Alle %1 Schritte bestanden.</translation>
    </message>
    <message>
        <source>%1 of %2 steps failed, %3 passed.</source>
        <translation>%1 von %2 Schritten fehlgeschlagen, %3 bestanden.</translation>
    </message>
    <message>
        <source>%1 ms</source>
        <translation>%1 ms</translation>
    </message>
    <message>
        <source>Passed</source>
        <translation>Bestanden</translation>
    </message>
    <message>
        <source>Step %1 passed</source>
        <translation>Schritt %1 bestanden</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>Step %1 failed: %2</source>
        <translation>Schritt %1 fehlgeschlagen: %2</translation>
    </message>
</context>
<context>
    <name>CommandEntry</name>
    <message>
        <source>Not taken: a command can have at most %1 characters.</source>
        <translation>Nicht übernommen: Ein Befehl kann höchstens %1 Zeichen haben.</translation>
    </message>
</context>
<context>
    <name>CommandLine</name>
    <message>
        <source>Try &quot;%1 --help&quot; for more.
</source>
        <translation>Mehr zeigt „%1 --help“.
</translation>
    </message>
    <message>
        <source>Serial port N: /dev/comN when that exists, else /dev/ttyS(N-1). The default is 2, as the window starts.</source>
        <translation>Serielle Schnittstelle N: /dev/comN, wenn es das gibt, sonst /dev/ttyS(N-1). Vorgabe ist 2, wie beim Start des Fensters.</translation>
    </message>
    <message>
        <source>Write each reply as the window shows it, every byte visible, followed by a newline.</source>
        <translation>Jede Antwort so schreiben, wie das Fenster sie zeigt, jedes Byte sichtbar, gefolgt von einem Zeilenumbruch.</translation>
    </message>
    <message>
        <source>A command line, without its line end; &quot;-&quot; for the lines of standard input. Begin the first with -- when it begins with a dash.</source>
        <translation>Eine Befehlszeile ohne Zeilenende; „-“ für die Zeilen der Standardeingabe. Beginnt der erste Befehl mit einem Bindestrich, stellen Sie -- davor.</translation>
    </message>
    <message>
        <source>--port and --device cannot be given together.</source>
        <translation>--port und --device können nicht zusammen angegeben werden.</translation>
    </message>
    <message>
        <source>--port takes a port number from 1 to %1, not &quot;%2&quot;.</source>
        <translation>--port erwartet eine Schnittstellennummer von 1 bis %1, nicht „%2“.</translation>
    </message>
    <message>
        <source>No COMMAND given.</source>
        <translation>Kein COMMAND angegeben.</translation>
    </message>
    <message>
        <source>Write, instead of the replies, one line for every exchange, as the window&apos;s transcript keeps it: the time, the port, the device, the bytes sent and received (each byte that is not printable Latin-1 as its code, &lt;0D&gt;) and the reply&apos;s timing, apart by tabs.</source>
        <translation>Statt der Antworten je Austausch eine Zeile schreiben, wie das Protokoll des Fensters ihn festhält: die Zeit, die Schnittstelle, das Gerät, die gesendeten und empfangenen Bytes (jedes Byte, das kein druckbares Latin-1 ist, als sein Code, &lt;0D&gt;) und die Zeiten der Antwort, durch Tabulatoren getrennt.</translation>
    </message>
    <message>
        <source>--visible and --transcript cannot be given together.</source>
        <translation>--visible und --transcript können nicht zusammen angegeben werden.</translation>
    </message>
    <message>
        <source>With --every: N rounds, then end.</source>
        <translation>Mit --every: N Runden, dann Ende.</translation>
    </message>
    <message>
        <source>--every cannot repeat standard input (&quot;-&quot;).</source>
        <translation>--every kann die Standardeingabe („-“) nicht wiederholen.</translation>
    </message>
    <message>
        <source>--count takes a number from 1 up, not &quot;%1&quot;.</source>
        <translation>--count erwartet eine Zahl ab 1, nicht „%1“.</translation>
    </message>
    <message>
        <source>Sends each COMMAND to the device on a serial port, one exchange each, as the window sample-program does: the port is opened (%1), the command is written with CR LF, and the port is closed again. A command beginning with ?:, I: or Q: is a query: after 0.1 s its reply is written to standard output, byte for byte. A COMMAND &quot;-&quot; reads commands from standard input, one a line. A refused command or a failed exchange is told on standard error, and no later command is sent.</source>
        <translation>Sendet jeden Befehl (COMMAND) an das Gerät an einer seriellen Schnittstelle, einen Austausch je Befehl, wie es das Fenster sample-program tut: Die Schnittstelle wird geöffnet (%1), der Befehl wird mit CR LF geschrieben, und die Schnittstelle wird wieder geschlossen. Ein Befehl, der mit ?:, I: oder Q: beginnt, ist eine Abfrage: Nach 0,1 s wird ihre Antwort Byte für Byte auf die Standardausgabe geschrieben. Ein COMMAND „-“ liest Befehle von der Standardeingabe, einen je Zeile. Ein abgelehnter Befehl oder ein gescheiterter Austausch wird auf der Standardfehlerausgabe gemeldet, und kein weiterer Befehl wird gesendet.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not an option. A COMMAND that begins with a dash needs -- before it: %2</source>
        <translation>„%1“ ist keine Option. Ein COMMAND, der mit einem Bindestrich beginnt, braucht -- davor: %2</translation>
    </message>
    <message>
        <source>The serial device at PATH, or the network port rfc2217://HOST:PORT, instead of a port by number.</source>
        <translation>Das serielle Gerät unter PATH oder die Netzwerkschnittstelle rfc2217://HOST:PORT statt einer Schnittstelle nach Nummer.</translation>
    </message>
    <message>
        <source>Serial port 1 is WHAT: a device path or rfc2217://HOST:PORT.</source>
        <translation>Schnittstelle 1 ist WHAT: ein Gerätepfad oder rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>Serial port 2 is WHAT: a device path or rfc2217://HOST:PORT.</source>
        <translation>Schnittstelle 2 ist WHAT: ein Gerätepfad oder rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>With --every or --check: a failed exchange is told, and the rounds or steps go on; the status is the first failure&apos;s.</source>
        <translation>Mit --every oder --check: Ein gescheiterter Austausch wird gemeldet, und die Runden oder Schritte gehen weiter; der Status ist der des ersten Fehlers.</translation>
    </message>
    <message>
        <source>Run the check FILE instead of COMMANDs: each of its commands one exchange, each reply held against what the file expects, the outcome written as TAP. The status is 0 when every step holds, 1 when a reply differs.</source>
        <translation>Die Prüfdatei FILE statt der COMMANDs ausführen: jeden ihrer Befehle als einen Austausch, jede Antwort verglichen mit dem, was die Datei erwartet, das Ergebnis als TAP geschrieben. Der Status ist 0, wenn jeder Schritt stimmt, 1, wenn eine Antwort abweicht.</translation>
    </message>
    <message>
        <source>Send the COMMANDs and write them to the check FILE, each query expecting the reply it got; nothing is written when an exchange fails.</source>
        <translation>Die COMMANDs senden und in die Prüfdatei FILE schreiben, jede Abfrage mit der Antwort, die sie bekam, als Erwartung; scheitert ein Austausch, wird nichts geschrieben.</translation>
    </message>
    <message>
        <source>--check and --save-check cannot be given together.</source>
        <translation>--check und --save-check können nicht zusammen angegeben werden.</translation>
    </message>
    <message>
        <source>--check and --save-check write their own output: --visible, --transcript and --every do not go with them.</source>
        <translation>--check und --save-check schreiben ihre eigene Ausgabe: --visible, --transcript und --every passen nicht dazu.</translation>
    </message>
    <message>
        <source>--check takes its commands from its FILE, not &quot;%1&quot;.</source>
        <translation>--check nimmt seine Befehle aus seiner Datei FILE, nicht „%1“.</translation>
    </message>
    <message>
        <source>--count goes with --every.</source>
        <translation>--count gehört zu --every.</translation>
    </message>
    <message>
        <source>--keep-going goes with --every or --check.</source>
        <translation>--keep-going gehört zu --every oder --check.</translation>
    </message>
    <message>
        <source>Send the commands again every SECONDS (%1 to %2), on a steady beat: round N starts N x SECONDS after the first, and a round missed while the last one ran is skipped. Until a signal ends it, or --count rounds.</source>
        <translation>Die Befehle alle SECONDS Sekunden (%1 bis %2) erneut senden, in festem Takt: Runde N beginnt N x SECONDS nach der ersten, und eine Runde, die verpasst wurde, während die vorige lief, fällt aus. Bis ein Signal es beendet oder --count Runden gelaufen sind.</translation>
    </message>
    <message>
        <source>--every takes seconds from %1 to %2, not &quot;%3&quot;.</source>
        <translation>--every erwartet Sekunden von %1 bis %2, nicht „%3“.</translation>
    </message>
</context>
<context>
    <name>CommandRefusal</name>
    <message>
        <source>CR (0x0D) and LF (0x0A)</source>
        <translation>CR (0x0D) und LF (0x0A)</translation>
    </message>
    <message>
        <source>CR (0x0D)</source>
        <translation>CR (0x0D)</translation>
    </message>
    <message>
        <source>LF (0x0A)</source>
        <translation>LF (0x0A)</translation>
    </message>
    <message>
        <source>the command holds %1</source>
        <translation>der Befehl enthält %1</translation>
    </message>
    <message>
        <source>The command holds a line break, which would split it into two commands at the device. Nothing was sent.</source>
        <translation>Der Befehl enthält einen Zeilenumbruch, der ihn beim Gerät in zwei Befehle teilen würde. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>%1 is outside Latin-1 (ISO 8859-1)</source>
        <translation>%1 liegt außerhalb von Latin-1 (ISO 8859-1)</translation>
    </message>
    <message>
        <source>The command holds the character &quot;%1&quot; (%2), which the line cannot carry. Nothing was sent.</source>
        <translation>Der Befehl enthält das Zeichen „%1“ (%2), das die Leitung nicht übertragen kann. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>%1 bytes with CR LF, the transmit buffer holds %2</source>
        <translation>%1 Bytes mit CR LF, der Sendepuffer fasst %2</translation>
    </message>
    <message>
        <source>The command is too long to send. Nothing was sent.</source>
        <translation>Der Befehl ist zu lang zum Senden. Es wurde nichts gesendet.</translation>
    </message>
</context>
<context>
    <name>Demo</name>
    <message>
        <source>%1 (simulated devices)</source>
        <translation>%1 (simulierte Geräte)</translation>
    </message>
    <message>
        <source>Sample Program demo: both serial ports are simulated devices.
Serial Port 1 (%1), a thermometer that settles:
  I:          its name
  Q:TEMP      the temperature (watch it: Ctrl+W)
  Q:SET       the setpoint
  SET n       set the setpoint (no reply is read)
  PAUSE n     answer nothing for n seconds, to see a watch fail
  ?:          this list, short
Serial Port 2 (%2), a motor drive:
  I:          its name
  Q:POS       the position
  MOVE n      move by n steps, within a 32-bit position (no reply is read)
  HOME        back to position 0 (no reply is read)
  ?:          this list, short
</source>
        <translation>Demo von Sample Program: Beide seriellen Schnittstellen sind simulierte Geräte.
Schnittstelle 1 (%1), ein Thermometer, das sich einpendelt:
  I:          sein Name
  Q:TEMP      die Temperatur (beobachten: Strg+W)
  Q:SET       der Sollwert
  SET n       Sollwert setzen (keine Antwort wird gelesen)
  PAUSE n     n Sekunden lang nichts antworten, um eine Beobachtung scheitern zu sehen
  ?:          diese Liste, kurz
Schnittstelle 2 (%2), ein Motorantrieb:
  I:          sein Name
  Q:POS       die Position
  MOVE n      um n Schritte bewegen, innerhalb einer 32-Bit-Position (keine Antwort wird gelesen)
  HOME        zurück auf Position 0 (keine Antwort wird gelesen)
  ?:          diese Liste, kurz
</translation>
    </message>
    <message>
        <source>Checks of both, each of its commands with the reply it must get (the drive&apos;s fails, its firmware being newer than the check&apos;s), to run while the demo runs:
  sample-program-send --device %1 --check %2
  sample-program-send --device %3 --check %4
</source>
        <translation>Prüfungen beider Geräte, jeder ihrer Befehle mit der Antwort, die er bekommen muss (die des Antriebs scheitert, da seine Firmware neuer ist als die der Prüfung), auszuführen, während die Demo läuft:
  sample-program-send --device %1 --check %2
  sample-program-send --device %3 --check %4
</translation>
    </message>
</context>
<context>
    <name>Diagnosis</name>
    <message>
        <source>process %1</source>
        <translation>Prozess %1</translation>
    </message>
    <message>
        <source>%1 (process %2)</source>
        <translation>%1 (Prozess %2)</translation>
    </message>
    <message>
        <source>This device is not a serial port.</source>
        <translation>Dieses Gerät ist keine serielle Schnittstelle.</translation>
    </message>
    <message>
        <source>The device is not answering, or it was disconnected. Check that it is plugged in and switched on, then send again.</source>
        <translation>Das Gerät antwortet nicht, oder seine Verbindung wurde getrennt. Prüfen Sie, ob es angeschlossen und eingeschaltet ist, und senden Sie dann erneut.</translation>
    </message>
    <message>
        <source>The system would not open this device.</source>
        <translation>Das System verweigerte das Öffnen dieses Geräts.</translation>
    </message>
    <message>
        <source>The serial port refused to lower DTR.</source>
        <translation>Die serielle Schnittstelle verweigerte das Absenken von DTR.</translation>
    </message>
    <message>
        <source>The system would not lock the port for this program.</source>
        <translation>Das System verweigerte die Sperre der Schnittstelle für dieses Programm.</translation>
    </message>
    <message>
        <source>The serial port could not be set up for the exchange.</source>
        <translation>Die serielle Schnittstelle ließ sich nicht für den Austausch einrichten.</translation>
    </message>
    <message>
        <source>%1 leads to %2, which does not exist now.</source>
        <translation>%1 verweist auf %2, das zurzeit nicht existiert.</translation>
    </message>
    <message>
        <source>The system has a serial port %1, but its device node does not exist here (a container or a private /dev shows only some devices).</source>
        <translation>Das System hat eine serielle Schnittstelle %1, aber ihre Gerätedatei existiert hier nicht (ein Container oder ein eigenes /dev zeigt nur manche Geräte).</translation>
    </message>
    <message>
        <source>%1 does not exist on this computer.</source>
        <translation>%1 existiert auf diesem Computer nicht.</translation>
    </message>
    <message>
        <source>No serial port hardware answers at %1: the system has the name, but no device behind it.</source>
        <translation>Unter %1 antwortet keine serielle Hardware: Das System kennt den Namen, aber kein Gerät dahinter.</translation>
    </message>
    <message>
        <source>Your user may not reach %1. The administrator must change that.</source>
        <translation>Ihr Benutzer hat keinen Zugriff auf %1. Das muss der Administrator ändern.</translation>
    </message>
    <message>
        <source>(for example a udev rule with GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;)</source>
        <translation>(zum Beispiel mit einer udev-Regel mit GROUP=&quot;dialout&quot;, MODE=&quot;0660&quot;)</translation>
    </message>
    <message>
        <source>Your user is in the group &quot;%1&quot;, which may use this port (%2), but this session started before you joined it. Log out and log in again.</source>
        <translation>Ihr Benutzer ist in der Gruppe „%1“, die diese Schnittstelle verwenden darf (%2), aber diese Sitzung begann, bevor Sie der Gruppe beigetreten sind. Melden Sie sich ab und wieder an.</translation>
    </message>
    <message>
        <source>Only members of the group &quot;%1&quot; may use this port (%2). Join it (sudo adduser %3 %4), then log out and log in again.</source>
        <translation>Nur Mitglieder der Gruppe „%1“ dürfen diese Schnittstelle verwenden (%2). Treten Sie der Gruppe bei (sudo adduser %3 %4), melden Sie sich dann ab und wieder an.</translation>
    </message>
    <message>
        <source>only its owner, %1, may</source>
        <translation>nur sein Eigentümer, %1, darf es</translation>
    </message>
    <message>
        <source>nobody but the administrator may</source>
        <translation>nur der Administrator darf es</translation>
    </message>
    <message>
        <source>Neither the device&apos;s group nor other users may use it (%1): %2. The administrator must change that %3.</source>
        <translation>Weder die Gruppe des Geräts noch andere Benutzer dürfen es verwenden (%1): %2. Der Administrator muss das ändern %3.</translation>
    </message>
    <message>
        <source>The device&apos;s permissions (%1) do not let your user read and write it. The administrator must change them %2.</source>
        <translation>Die Zugriffsrechte des Geräts (%1) erlauben Ihrem Benutzer nicht, es zu lesen und zu schreiben. Der Administrator muss sie ändern %2.</translation>
    </message>
    <message>
        <source>ModemManager (process %1), which looks for modems on serial devices, has this port. It usually lets go of a new device within seconds: send again then. To keep it away from this device, put this line into %2, then run &quot;sudo udevadm control --reload &amp;&amp; sudo udevadm trigger&quot;:</source>
        <translation>ModemManager (Prozess %1), der auf seriellen Geräten nach Modems sucht, belegt diese Schnittstelle. Ein neues Gerät gibt er meist nach wenigen Sekunden frei: Senden Sie dann erneut. Damit er dieses Gerät nicht mehr belegt, tragen Sie diese Zeile in %2 ein und führen Sie dann „sudo udevadm control --reload &amp;&amp; sudo udevadm trigger“ aus:</translation>
    </message>
    <message>
        <source>Another program</source>
        <translation>Ein anderes Programm</translation>
    </message>
    <message>
        <source>Another program, %1,</source>
        <translation>Ein anderes Programm, %1,</translation>
    </message>
    <message>
        <source>holds the lock that terminal programs take on a port</source>
        <translation>hält die Sperre, die Terminalprogramme auf eine Schnittstelle setzen</translation>
    </message>
    <message>
        <source>has this serial port open</source>
        <translation>hat diese serielle Schnittstelle geöffnet</translation>
    </message>
    <message>
        <source>%1 %2. Close the port there, then send again.</source>
        <translation>%1 %2. Schließen Sie die Schnittstelle dort und senden Sie dann erneut.</translation>
    </message>
    <message>
        <source>No lock directory may be written (tried %1), so the port cannot be locked for this program. The administrator must make /run/lock writable for every user (mode 1777).</source>
        <translation>Kein Sperrverzeichnis ist beschreibbar (versucht: %1), daher lässt sich die Schnittstelle nicht für dieses Programm sperren. Der Administrator muss /run/lock für alle Benutzer beschreibbar machen (Modus 1777).</translation>
    </message>
    <message>
        <source>The lock file %1 could not be made, so the port cannot be locked for this program. The administrator must let every user create files in %2.</source>
        <translation>Die Sperrdatei %1 ließ sich nicht anlegen, daher lässt sich die Schnittstelle nicht für dieses Programm sperren. Der Administrator muss allen Benutzern erlauben, in %2 Dateien anzulegen.</translation>
    </message>
    <message>
        <source>The lock file %1, of the user %2, keeps the port locked, and your user may not read it to tell which program holds the port. Ask %2 or the administrator.</source>
        <translation>Die Sperrdatei %1 des Benutzers %2 hält die Schnittstelle gesperrt, und Ihr Benutzer darf sie nicht lesen, um festzustellen, welches Programm die Schnittstelle belegt. Fragen Sie %2 oder den Administrator.</translation>
    </message>
    <message>
        <source>A lock file left behind by a program that has ended, %1, keeps the port locked, and your user may not remove it. Nothing is using the port: remove the file (sudo rm %2), then send again.</source>
        <translation>Eine Sperrdatei, die ein beendetes Programm zurückgelassen hat, %1, hält die Schnittstelle gesperrt, und Ihr Benutzer darf sie nicht entfernen. Nichts verwendet die Schnittstelle: Entfernen Sie die Datei (sudo rm %2) und senden Sie dann erneut.</translation>
    </message>
    <message>
        <source>Another program, %1, is using this serial port (its lock file is %2). Close the port there, then send again.</source>
        <translation>Ein anderes Programm, %1, verwendet diese serielle Schnittstelle (seine Sperrdatei ist %2). Schließen Sie die Schnittstelle dort und senden Sie dann erneut.</translation>
    </message>
    <message>
        <source>The lock file %1, of the user %2, keeps the port locked, and it is not in the form this program reads, so it cannot tell which program holds the port or whether that program still runs. Close the port in any other program that may use it, then send again; if none does, ask %2 or the administrator to remove the file.</source>
        <translation>Die Sperrdatei %1 des Benutzers %2 hält die Schnittstelle gesperrt. Sie hat nicht die Form, die dieses Programm liest; es kann daher nicht sagen, welches Programm die Schnittstelle hält und ob es noch läuft. Schließen Sie die Schnittstelle in jedem anderen Programm, das sie benutzen könnte, und senden Sie dann erneut. Benutzt sie keines, bitten Sie %2 oder den Administrator, die Datei zu entfernen.</translation>
    </message>
    <message>
        <source>restart the program at its other end, which provides it</source>
        <translation>starten Sie das Programm an seinem anderen Ende, das es bereitstellt, neu</translation>
    </message>
    <message>
        <source>restart the program at its other end, %1, which provides it</source>
        <translation>starten Sie das Programm an seinem anderen Ende, %1, das es bereitstellt, neu</translation>
    </message>
    <message>
        <source>No program this user may look into has %1 open, yet the system refuses to open it: the pseudo-terminal is in exclusive mode, most likely left so by a program that had it open and was killed. It stays so for as long as its other end is open: %2, then send again.</source>
        <translation>Kein Programm, in das dieser Benutzer Einblick hat, hat %1 geöffnet, und doch verweigert das System das Öffnen: Das Pseudo-Terminal ist im exklusiven Modus, wahrscheinlich so hinterlassen von einem Programm, das es geöffnet hatte und gewaltsam beendet wurde. Es bleibt so, solange sein anderes Ende geöffnet ist: %2, dann senden Sie erneut.</translation>
    </message>
    <message>
        <source>The udev rule in %1 makes %2 this port, and %2 does not exist now: the adapter is unplugged, or it has just been plugged in and udev has yet to make the name. Plug it in, or wait a moment, then send again.</source>
        <translation>Die udev-Regel in %1 macht %2 zu dieser Schnittstelle, und %2 existiert zurzeit nicht: Der Adapter ist abgezogen, oder er wurde gerade eingesteckt und udev hat den Namen noch nicht angelegt. Stecken Sie ihn ein oder warten Sie einen Moment, und senden Sie dann erneut.</translation>
    </message>
    <message>
        <source>At its last exchange this port stood for %1, and %2 is gone now: is the adapter unplugged? Nothing was sent. Plug it back in: the port uses it again as soon as %2 is back.</source>
        <translation>Beim letzten Austausch stand diese Schnittstelle für %1, und %2 ist jetzt verschwunden: Ist der Adapter abgezogen? Es wurde nichts gesendet. Stecken Sie ihn wieder ein: Die Schnittstelle benutzt ihn wieder, sobald %2 zurück ist.</translation>
    </message>
</context>
<context>
    <name>ExchangeRecord</name>
    <message>
        <source>1 byte</source>
        <translation>1 Byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>Not a query: no reply is read.</source>
        <translation>Keine Abfrage: Es wird keine Antwort gelesen.</translation>
    </message>
    <message>
        <source>%1, first after %2 ms, last after %3 ms</source>
        <translation>%1, erstes nach %2 ms, letztes nach %3 ms</translation>
    </message>
    <message>
        <source>Cut: the reply filled the receive buffer of %1 bytes, and the port still held %2 more at the close.</source>
        <translation>Abgeschnitten: Die Antwort füllte den Empfangspuffer von %1 Bytes, und die Schnittstelle hielt beim Schließen noch %2 mehr.</translation>
    </message>
    <message>
        <source>Cut: the device was still sending when the pause ended.</source>
        <translation>Abgeschnitten: Das Gerät sendete noch, als die Pause endete.</translation>
    </message>
    <message>
        <source>port %1</source>
        <translation>Schnittstelle %1</translation>
    </message>
    <message>
        <source>not sent %1</source>
        <translation>nicht gesendet %1</translation>
    </message>
    <message>
        <source>sent %1</source>
        <translation>gesendet %1</translation>
    </message>
    <message>
        <source>received %1</source>
        <translation>empfangen %1</translation>
    </message>
    <message>
        <source>failed: %1 (%2)</source>
        <translation>fehlgeschlagen: %1 (%2)</translation>
    </message>
    <message>
        <source>%1  Serial Port %2 (%3)
</source>
        <translation>%1  Schnittstelle %2 (%3)
</translation>
    </message>
    <message>
        <source>  Not sent: %1
</source>
        <translation>  Nicht gesendet: %1
</translation>
    </message>
    <message>
        <source>  Sent:     %1  (%2)
</source>
        <translation>  Gesendet:  %1  (%2)
</translation>
    </message>
    <message>
        <source>%1, read after %2 ms</source>
        <translation>%1, gelesen nach %2 ms</translation>
    </message>
    <message>
        <source>  Received: %1  (%2)
</source>
        <translation>  Empfangen: %1  (%2)
</translation>
    </message>
    <message>
        <source>  Hex:      %1
</source>
        <translation>  Hex:       %1
</translation>
    </message>
    <message>
        <source>  Failed:   %1 (%2)
</source>
        <translation>  Fehler:    %1 (%2)
</translation>
    </message>
    <message>
        <source>No exchange: %1</source>
        <translation>Kein Austausch: %1</translation>
    </message>
    <message>
        <source>Failed: %1</source>
        <translation>Fehlgeschlagen: %1</translation>
    </message>
    <message>
        <source>  Not sent: %1  (%2)
</source>
        <translation>  Nicht gesendet: %1  (%2)
</translation>
    </message>
</context>
<context>
    <name>Exchanges</name>
    <message>
        <source>cannot write to standard output: %1</source>
        <translation>kann nicht auf die Standardausgabe schreiben: %1</translation>
    </message>
    <message>
        <source>cannot read standard input: %1</source>
        <translation>kann die Standardeingabe nicht lesen: %1</translation>
    </message>
    <message>
        <source>it is closed</source>
        <translation>sie ist geschlossen</translation>
    </message>
    <message>
        <source>Or name another device with --device.</source>
        <translation>Oder nennen Sie mit --device ein anderes Gerät.</translation>
    </message>
    <message>
        <source>Or choose another device for it: name one with --device, or start a new run, which takes port %1 as the system names it then (%2 now).</source>
        <translation>Oder wählen Sie ein anderes Gerät dafür: Nennen Sie eines mit --device, oder starten Sie einen neuen Lauf, der Schnittstelle %1 so nimmt, wie das System sie dann benennt (jetzt %2).</translation>
    </message>
    <message>
        <source>The program was ended by %1 during the exchange.</source>
        <translation>Das Programm wurde während des Austauschs durch %1 beendet.</translation>
    </message>
    <message>
        <source>signal %1</source>
        <translation>Signal %1</translation>
    </message>
</context>
<context>
    <name>ExitStatus</name>
    <message>
        <source>Exit status:
</source>
        <translation>Exit-Status:
</translation>
    </message>
    <message>
        <source>every exchange worked</source>
        <translation>jeder Austausch ist gelungen</translation>
    </message>
    <message>
        <source>the command line is wrong</source>
        <translation>die Befehlszeile ist falsch</translation>
    </message>
    <message>
        <source>permission denied</source>
        <translation>Zugriff verweigert</translation>
    </message>
    <message>
        <source>ended by SIGTERM, or 128 and another signal&apos;s number (SIGINT 130, SIGHUP 129, SIGPIPE 141), the port closed first</source>
        <translation>durch SIGTERM beendet, oder 128 und die Nummer eines anderen Signals (SIGINT 130, SIGHUP 129, SIGPIPE 141), die Schnittstelle zuvor geschlossen</translation>
    </message>
    <message>
        <source>a network port&apos;s host name was not found</source>
        <translation>der Hostname einer Netzwerkschnittstelle wurde nicht gefunden</translation>
    </message>
    <message>
        <source>no serial hardware behind the port, the device did not answer the open, or it is not a serial port; nothing listening at a network port, or its server closed the connection</source>
        <translation>keine serielle Hardware hinter der Schnittstelle, das Gerät hat auf das Öffnen nicht geantwortet, oder es ist keine serielle Schnittstelle; an einer Netzwerkschnittstelle lauscht nichts, oder ihr Server hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>a network port&apos;s server does not speak RFC 2217, or did not take a line setting</source>
        <translation>der Server einer Netzwerkschnittstelle spricht kein RFC 2217 oder hat eine Leitungseinstellung nicht übernommen</translation>
    </message>
    <message>
        <source>the line was lost, or the device held CTS off, or a network port&apos;s server did not confirm the command; or standard input could not be read, or standard output written</source>
        <translation>die Leitung ging verloren, oder das Gerät hielt CTS aus, oder der Server eines Netzwerkanschlusses hat den Befehl nicht bestätigt; oder die Standardeingabe konnte nicht gelesen oder die Standardausgabe nicht geschrieben werden</translation>
    </message>
    <message>
        <source>another program has the port, or a lock file is in the way; a network port&apos;s server did not answer, or was not ready, or its host name could not be looked up in time</source>
        <translation>ein anderes Programm hat den Anschluss, oder eine Sperrdatei steht im Weg; der Server eines Netzwerkanschlusses hat nicht geantwortet oder war nicht bereit, oder sein Hostname konnte nicht rechtzeitig aufgelöst werden</translation>
    </message>
    <message>
        <source>with --check: a reply was not what the check expects</source>
        <translation>mit --check: eine Antwort war nicht, was die Prüfung erwartet</translation>
    </message>
    <message>
        <source>a command was refused: a line break, a character outside Latin-1, or too long; or the check file has mistakes</source>
        <translation>ein Befehl wurde abgelehnt: ein Zeilenumbruch, ein Zeichen außerhalb von Latin-1 oder zu lang; oder die Prüfdatei hat Fehler</translation>
    </message>
    <message>
        <source>no such port; or the check file cannot be read</source>
        <translation>keine solche Schnittstelle; oder die Prüfdatei ist nicht lesbar</translation>
    </message>
    <message>
        <source>the check file could not be written</source>
        <translation>die Prüfdatei ließ sich nicht schreiben</translation>
    </message>
</context>
<context>
    <name>Expectation</name>
    <message>
        <source>the device sent nothing</source>
        <translation>das Gerät hat nichts gesendet</translation>
    </message>
    <message>
        <source>the reply differs from byte %1 on</source>
        <translation>die Antwort weicht ab Byte %1 ab</translation>
    </message>
    <message>
        <source>the reply does not match the pattern</source>
        <translation>die Antwort passt nicht zum Muster</translation>
    </message>
    <message>
        <source>the reply holds no number</source>
        <translation>die Antwort enthält keine Zahl</translation>
    </message>
    <message>
        <source>%1 has no unit, %2 is expected</source>
        <translation>%1 hat keine Einheit, erwartet wird %2</translation>
    </message>
    <message>
        <source>the unit is %1, not %2</source>
        <translation>die Einheit ist %1, nicht %2</translation>
    </message>
    <message>
        <source>%1 is not %2</source>
        <translation>%1 ist nicht %2</translation>
    </message>
    <message>
        <source>%1 is below %2</source>
        <translation>%1 liegt unter %2</translation>
    </message>
    <message>
        <source>%1 is above %2</source>
        <translation>%1 liegt über %2</translation>
    </message>
    <message>
        <source>the reply&apos;s number is out of range</source>
        <translation>die Zahl der Antwort liegt außerhalb des Bereichs</translation>
    </message>
</context>
<context>
    <name>InputLines</name>
    <message>
        <source>line %1 is not UTF-8 text</source>
        <translation>Zeile %1 ist kein UTF-8-Text</translation>
    </message>
    <message>
        <source>The command on line %1 of standard input is too long to send: it is longer than %2 bytes, and the transmit buffer holds %3 with CR LF. Nothing of it was sent.</source>
        <translation>Der Befehl in Zeile %1 der Standardeingabe ist zu lang zum Senden: Er ist länger als %2 Bytes, und der Sendepuffer fasst %3 mit CR LF. Nichts davon wurde gesendet.</translation>
    </message>
</context>
<context>
    <name>IntervalBox</name>
    <message>
        <source>s</source>
        <comment>seconds, after the interval&apos;s number</comment>
        <translation>s</translation>
    </message>
    <message>
        <source>from %1 to %2 s</source>
        <translation>von %1 bis %2 s</translation>
    </message>
    <message>
        <source>Type the interval in seconds, %1.</source>
        <translation>Geben Sie den Abstand in Sekunden ein, %1.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a number of seconds: type digits and &quot;%2&quot; alone, as in %3.</source>
        <translation>„%1“ ist keine Zahl von Sekunden: Geben Sie nur Ziffern und „%2“ ein, etwa %3.</translation>
    </message>
    <message>
        <source>The interval is counted in milliseconds: %1 has more than 3 decimals.</source>
        <translation>Der Abstand zählt in Millisekunden: %1 hat mehr als 3 Nachkommastellen.</translation>
    </message>
    <message>
        <source>The interval is at least %1 s: a query&apos;s exchange takes that long.</source>
        <translation>Der Abstand ist mindestens %1 s: So lange dauert der Austausch einer Abfrage.</translation>
    </message>
    <message>
        <source>%1 %2</source>
        <comment>number and unit</comment>
        <translation>%1 %2</translation>
    </message>
    <message>
        <source>The interval is at most %1 s (a day).</source>
        <translation>Der Abstand ist höchstens %1 s (ein Tag).</translation>
    </message>
</context>
<context>
    <name>LocalLine</name>
    <message>
        <source>The serial port refused to lower DTR.</source>
        <translation>Die serielle Schnittstelle verweigerte das Absenken von DTR.</translation>
    </message>
    <message>
        <source>The serial port could not discard old input.</source>
        <translation>Die serielle Schnittstelle konnte alte Eingaben nicht verwerfen.</translation>
    </message>
    <message>
        <source>the line was hung up</source>
        <translation>die Leitung wurde getrennt (Hangup)</translation>
    </message>
</context>
<context>
    <name>NetworkModule</name>
    <message>
        <source>The network port cannot be used: the module %1 could not be loaded. Nothing was sent.</source>
        <translation>Die Netzwerkschnittstelle kann nicht verwendet werden: Das Modul %1 ließ sich nicht laden. Es wurde nichts gesendet.</translation>
    </message>
</context>
<context>
    <name>OfferedCommands</name>
    <message>
        <source>Offered commands</source>
        <translation>Angebotene Befehle</translation>
    </message>
    <message>
        <source>%1  – %2</source>
        <translation>%1  – %2</translation>
    </message>
    <message>
        <source>1 command offered: Down to choose it.</source>
        <translation>1 Befehl angeboten: Pfeil nach unten wählt ihn.</translation>
    </message>
    <message>
        <source>%1 commands offered: Down to choose one.</source>
        <translation>%1 Befehle angeboten: Pfeil nach unten wählt einen.</translation>
    </message>
    <message>
        <source>%1, %2 of %3</source>
        <translation>%1, %2 von %3</translation>
    </message>
</context>
<context>
    <name>PortError</name>
    <message>
        <source>Serial Port %1</source>
        <translation>Schnittstelle %1</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>%1 (%2): %3</source>
        <translation>%1 (%2): %3</translation>
    </message>
    <message>
        <source>The connection to the device was lost during the exchange.</source>
        <translation>Die Verbindung zum Gerät ging während des Austauschs verloren.</translation>
    </message>
    <message>
        <source>The connection to the server was lost during the exchange.</source>
        <translation>Die Verbindung zum Server ging während des Austauschs verloren.</translation>
    </message>
    <message>
        <source>The connection to the server was lost before the command was sent. Nothing was sent.</source>
        <translation>Die Verbindung zum Server ging verloren, bevor der Befehl gesendet war. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The connection to the device was lost while waiting for its reply, before it sent anything.</source>
        <translation>Die Verbindung zum Gerät ging verloren, während auf seine Antwort gewartet wurde, bevor es etwas gesendet hatte.</translation>
    </message>
    <message>
        <source>The connection to the device was lost while waiting for its reply; what it sent before that is shown.</source>
        <translation>Die Verbindung zum Gerät ging verloren, während auf seine Antwort gewartet wurde; was es bis dahin gesendet hat, wird angezeigt.</translation>
    </message>
    <message>
        <source>The connection to the server was lost while waiting for the reply, before the device sent anything.</source>
        <translation>Die Verbindung zum Server ging beim Warten auf die Antwort verloren, bevor das Gerät etwas gesendet hatte.</translation>
    </message>
    <message>
        <source>The connection to the server was lost while waiting for the reply; what the device sent before that is shown.</source>
        <translation>Die Verbindung zum Server ging beim Warten auf die Antwort verloren; was das Gerät bis dahin gesendet hatte, wird angezeigt.</translation>
    </message>
    <message>
        <source>%1 of %2 bytes still queued when the time for sending them was up</source>
        <translation>%1 von %2 Bytes standen noch zum Senden an, als die Zeit dafür abgelaufen war</translation>
    </message>
    <message>
        <source>%1 of %2 bytes of the command were not sent: the device did not raise CTS (clear to send).</source>
        <translation>%1 von %2 Bytes des Befehls wurden nicht gesendet: Das Gerät hat CTS (Sendebereitschaft) nicht gesetzt.</translation>
    </message>
</context>
<context>
    <name>PortListing</name>
    <message>
        <source>serial number %1</source>
        <translation>Seriennummer %1</translation>
    </message>
    <message>
        <source>The system has no serial ports now. If the device hangs on a USB serial adapter, the adapter may be unplugged.</source>
        <translation>Das System hat zurzeit keine seriellen Schnittstellen. Hängt das Gerät an einem USB-Seriell-Adapter, ist der Adapter vielleicht nicht eingesteckt.</translation>
    </message>
    <message>
        <source>Serial ports on this computer now:</source>
        <translation>Serielle Schnittstellen auf diesem Computer zurzeit:</translation>
    </message>
    <message>
        <source>(listed by the system, but %1 does not exist here)</source>
        <translation>(vom System aufgeführt, aber %1 existiert hier nicht)</translation>
    </message>
    <message>
        <source>(Serial Port %1 now)</source>
        <translation>(zurzeit Schnittstelle %1)</translation>
    </message>
    <message>
        <source>To make one of them Serial Port %1, put its line into %2, then run &quot;sudo udevadm control --reload &amp;&amp; sudo udevadm trigger&quot;.</source>
        <translation>Um eine davon zu Schnittstelle %1 zu machen, tragen Sie ihre Zeile in %2 ein und führen Sie dann „sudo udevadm control --reload &amp;&amp; sudo udevadm trigger“ aus.</translation>
    </message>
    <message>
        <source>Nothing is there now: %1 does not exist.</source>
        <translation>Dort ist zurzeit nichts: %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The system lists no serial port there now.</source>
        <translation>Das System kennt dort zurzeit keine serielle Schnittstelle.</translation>
    </message>
    <message>
        <source>A serial port; the system knows nothing more of it.</source>
        <translation>Eine serielle Schnittstelle; mehr weiß das System nicht über sie.</translation>
    </message>
    <message>
        <source>(made Serial Port %1 by its rule in %2)</source>
        <translation>(durch ihre Regel in %2 zu Schnittstelle %1 gemacht)</translation>
    </message>
    <message>
        <source>%1 at the last exchange, gone now: is the adapter unplugged?
The port uses it again as soon as %2 is back.</source>
        <translation>%1 beim letzten Austausch, jetzt verschwunden: Ist der Adapter abgezogen?
Die Schnittstelle benutzt ihn wieder, sobald %2 zurück ist.</translation>
    </message>
</context>
<context>
    <name>PortProfile</name>
    <message>
        <source>%1 bit/s, %2 data bits, no parity, 1 stop bit, RTS/CTS flow control</source>
        <translation>%1 bit/s, %2 Datenbits, keine Parität, 1 Stoppbit, RTS/CTS-Flusssteuerung</translation>
    </message>
    <message>
        <source>%1 bit/s</source>
        <translation>%1 bit/s</translation>
    </message>
    <message>
        <source>%1 data bits</source>
        <translation>%1 Datenbits</translation>
    </message>
    <message>
        <source>no parity</source>
        <translation>keine Parität</translation>
    </message>
    <message>
        <source>1 stop bit</source>
        <translation>1 Stoppbit</translation>
    </message>
    <message>
        <source>RTS/CTS flow control</source>
        <translation>RTS/CTS-Flusssteuerung</translation>
    </message>
    <message>
        <source>DTR on</source>
        <translation>DTR an</translation>
    </message>
    <message>
        <source>DTR off</source>
        <translation>DTR aus</translation>
    </message>
</context>
<context>
    <name>PortTarget</name>
    <message>
        <source>&quot;%1&quot; is not a network port: give it as rfc2217://HOST:PORT (rfc2217://[IPv6]:PORT).</source>
        <translation>„%1“ ist keine Netzwerkschnittstelle: Geben Sie sie als rfc2217://HOST:PORT an (rfc2217://[IPv6]:PORT).</translation>
    </message>
    <message>
        <source>A port needs a device path or an rfc2217:// URL.</source>
        <translation>Eine Schnittstelle braucht einen Gerätepfad oder eine rfc2217://-URL.</translation>
    </message>
    <message>
        <source>The port number %1 of &quot;%2&quot; is out of range: a network port&apos;s number is 1 to 65535.</source>
        <translation>Die Portnummer %1 in „%2“ liegt außerhalb des gültigen Bereichs: Die Nummer eines Netzwerkports ist 1 bis 65535.</translation>
    </message>
</context>
<context>
    <name>ReplyBox</name>
    <message>
        <source>cut</source>
        <translation>abgeschnitten</translation>
    </message>
</context>
<context>
    <name>ReplyMenu</name>
    <message>
        <source>&amp;Copy Reply</source>
        <translation>Antwort &amp;kopieren</translation>
    </message>
    <message>
        <source>Copy Reply as &amp;Hex</source>
        <translation>Antwort als &amp;Hex kopieren</translation>
    </message>
    <message>
        <source>Show &amp;Transcript</source>
        <translation>&amp;Protokoll zeigen</translation>
    </message>
</context>
<context>
    <name>Rfc2217Port</name>
    <message>
        <source>Enable RFC 2217 on the server&apos;s port (in ser2net, &quot;telnet(rfc2217)&quot; in the connection&apos;s accepter).</source>
        <translation>Schalten Sie RFC 2217 an der Schnittstelle des Servers ein (in ser2net „telnet(rfc2217)“ im Accepter der Verbindung).</translation>
    </message>
    <message>
        <source>no answer to COM-PORT-OPTION within %1 s</source>
        <translation>keine Antwort auf COM-PORT-OPTION innerhalb von %1 s</translation>
    </message>
    <message>
        <source>the server refused COM-PORT-OPTION</source>
        <translation>der Server hat COM-PORT-OPTION abgelehnt</translation>
    </message>
    <message>
        <source>The server does not speak RFC 2217, so the line cannot be set. Nothing was sent. %1</source>
        <translation>Der Server spricht kein RFC 2217, daher kann die Leitung nicht eingestellt werden. Es wurde nichts gesendet. %1</translation>
    </message>
    <message>
        <source>discarding old input</source>
        <translation>Verwerfen alter Eingaben</translation>
    </message>
    <message>
        <source>The server did not acknowledge the line setting &quot;%1&quot;, so the line may not be as the device needs it. Nothing was sent.</source>
        <translation>Der Server hat die Leitungseinstellung „%1“ nicht bestätigt; die Leitung ist daher vielleicht nicht so, wie das Gerät sie braucht. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>%1 answered with %2</source>
        <translation>%1 mit %2 beantwortet</translation>
    </message>
    <message>
        <source>The server could not set the line setting &quot;%1&quot;. Nothing was sent.</source>
        <translation>Der Server konnte die Leitungseinstellung „%1“ nicht vornehmen. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>not an rfc2217://HOST:PORT address</source>
        <translation>keine Adresse der Form rfc2217://HOST:PORT</translation>
    </message>
    <message>
        <source>The network port&apos;s address is not of the form rfc2217://HOST:PORT.</source>
        <translation>Die Adresse der Netzwerkschnittstelle hat nicht die Form rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>The host name &quot;%1&quot; was not found.</source>
        <translation>Der Hostname „%1“ wurde nicht gefunden.</translation>
    </message>
    <message>
        <source>Nothing is listening at %1: the serial server is not running there, or the port number is wrong.</source>
        <translation>An %1 lauscht nichts: Der serielle Server läuft dort nicht, oder die Portnummer ist falsch.</translation>
    </message>
    <message>
        <source>The server %1 cannot be reached.</source>
        <translation>Der Server %1 ist nicht erreichbar.</translation>
    </message>
    <message>
        <source>no connection within %1 s</source>
        <translation>keine Verbindung innerhalb von %1 s</translation>
    </message>
    <message>
        <source>The server %1 did not answer.</source>
        <translation>Der Server %1 hat nicht geantwortet.</translation>
    </message>
    <message>
        <source>the server closed the connection</source>
        <translation>der Server hat die Verbindung geschlossen</translation>
    </message>
    <message>
        <source>the server closed the connection, saying &quot;%1&quot;</source>
        <translation>der Server hat die Verbindung mit den Worten „%1“ geschlossen</translation>
    </message>
    <message>
        <source>The server refused the port: another client is using it. Nothing was sent.</source>
        <translation>Der Server hat die Schnittstelle abgelehnt: Ein anderer Client benutzt sie. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The server closed the connection before the line was set. Nothing was sent.</source>
        <translation>Der Server hat die Verbindung geschlossen, bevor die Leitung eingestellt war. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>no answer from the name server within %1 s</source>
        <translation>keine Antwort des Nameservers innerhalb von %1 s</translation>
    </message>
    <message>
        <source>The host name &quot;%1&quot; could not be looked up: the name server did not answer. Nothing was sent.</source>
        <translation>Der Hostname „%1“ konnte nicht aufgelöst werden: Der Nameserver hat nicht geantwortet. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>The server does not speak RFC 2217 (it may be a plain Telnet port), so the line cannot be set. Nothing was sent. %1</source>
        <translation>Der Server spricht kein RFC 2217 (es ist vielleicht ein einfacher Telnet-Port), daher kann die Leitung nicht eingestellt werden. Es wurde nichts gesendet. %1</translation>
    </message>
    <message>
        <source>%1 not acknowledged within %2 s of the connect</source>
        <translation>%1 nicht bestätigt innerhalb von %2 s nach dem Verbindungsaufbau</translation>
    </message>
    <message>
        <source>no answer to the question after the command within %1 s of the connect</source>
        <translation>keine Antwort auf die Frage nach dem Befehl innerhalb von %1 s nach dem Verbindungsaufbau</translation>
    </message>
    <message>
        <source>The command was sent to the server, not confirmed: the server did not say that it passed it on, so it may not have reached the device.</source>
        <translation>Der Befehl wurde an den Server gesendet, nicht bestätigt: Der Server hat nicht gemeldet, dass er ihn weitergegeben hat, daher hat er das Gerät vielleicht nicht erreicht.</translation>
    </message>
    <message>
        <source>nothing received within %1 s of the connection</source>
        <translation>nichts empfangen innerhalb von %1 s nach dem Verbindungsaufbau</translation>
    </message>
    <message>
        <source>The server accepted the connection but said nothing: it may still be serving another client, or it may be a raw TCP port, which cannot set the line. Nothing was sent.</source>
        <translation>Der Server hat die Verbindung angenommen, aber nichts gesagt: Vielleicht bedient er noch einen anderen Client, oder es ist ein reiner TCP-Port, der die Leitung nicht einstellen kann. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>the server reset the connection</source>
        <translation>der Server hat die Verbindung zurückgesetzt</translation>
    </message>
</context>
<context>
    <name>SampleForm</name>
    <message>
        <source>Sample Program</source>
        <translation>Sample Program</translation>
    </message>
    <message>
        <source>Command:</source>
        <translation>Befehl:</translation>
    </message>
    <message>
        <source>Send Command</source>
        <translation>Befehl senden</translation>
    </message>
    <message>
        <source>Data:</source>
        <translation>Daten:</translation>
    </message>
    <message>
        <source>Communication Port</source>
        <translation>Serielle Schnittstelle</translation>
    </message>
    <message>
        <source>Serial Port 1</source>
        <translation>Schnittstelle 1</translation>
    </message>
    <message>
        <source>Serial Port 2</source>
        <translation>Schnittstelle 2</translation>
    </message>
    <message>
        <source>OSTRANEL</source>
        <translation>OSTRANEL</translation>
    </message>
    <message>
        <source>9600 bps, Parity Bit: None, Data Length: 8bits, Stop Bits: 1bit, Flow Control: Hardware</source>
        <translation>9600 bit/s, Parität: keine, Datenlänge: 8 Bit, Stoppbits: 1 Bit, Flusssteuerung: Hardware</translation>
    </message>
    <message>
        <source>&amp;Watch Query...</source>
        <translation>Abfrage &amp;beobachten...</translation>
    </message>
    <message>
        <source>Serial Port %1 (%2)</source>
        <translation>Schnittstelle %1 (%2)</translation>
    </message>
    <message>
        <source>Or choose another device for it: click &quot;%1&quot; once more while it is chosen, and it stands for %2.</source>
        <translation>Oder wählen Sie ein anderes Gerät dafür: Klicken Sie noch einmal auf „%1“, während sie gewählt ist, dann steht sie für %2.</translation>
    </message>
    <message>
        <source>Serial Port %1 stands for</source>
        <translation>Schnittstelle %1 steht für</translation>
    </message>
    <message>
        <source>Its usual device, %1</source>
        <translation>Das übliche Gerät, %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>&amp;Network Port (RFC 2217)...</source>
        <translation>&amp;Netzwerkschnittstelle (RFC 2217) …</translation>
    </message>
    <message>
        <source>Serial Port %1</source>
        <translation>Schnittstelle %1</translation>
    </message>
    <message>
        <source>The serial server&apos;s port, as rfc2217://HOST:PORT.
RFC 2217 is neither authenticated nor encrypted.</source>
        <translation>Die Schnittstelle des seriellen Servers, als rfc2217://HOST:PORT.
RFC 2217 ist weder authentifiziert noch verschlüsselt.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; is not a network port: give it as rfc2217://HOST:PORT.</source>
        <translation>„%1“ ist keine Netzwerkschnittstelle: Geben Sie sie als rfc2217://HOST:PORT an.</translation>
    </message>
    <message>
        <source>As given at start, %1</source>
        <translation>Wie beim Start angegeben, %1</translation>
    </message>
    <message>
        <source>Chec&amp;k...</source>
        <translation>Prü&amp;fen...</translation>
    </message>
</context>
<context>
    <name>SaveFile</name>
    <message>
        <source>%1 already exists. Do you want to replace it?</source>
        <translation>%1 existiert bereits. Soll die Datei ersetzt werden?</translation>
    </message>
    <message>
        <source>a named pipe (FIFO)</source>
        <translation>eine benannte Pipe (FIFO)</translation>
    </message>
    <message>
        <source>a device</source>
        <translation>ein Gerät</translation>
    </message>
    <message>
        <source>a socket</source>
        <translation>ein Socket</translation>
    </message>
    <message>
        <source>it is %1, not a file</source>
        <translation>es ist %1, keine Datei</translation>
    </message>
</context>
<context>
    <name>SerialPort</name>
    <message>
        <source>A serial port on a device server, reached over the network (RFC 2217).</source>
        <translation>Eine serielle Schnittstelle an einem Geräteserver, über das Netzwerk erreicht (RFC 2217).</translation>
    </message>
    <message>
        <source>no network line in this program</source>
        <translation>keine Netzwerkleitung in diesem Programm</translation>
    </message>
    <message>
        <source>This program cannot use a network port. Nothing was sent.</source>
        <translation>Dieses Programm kann keine Netzwerkschnittstelle verwenden. Es wurde nichts gesendet.</translation>
    </message>
</context>
<context>
    <name>SpokenOutcome</name>
    <message>
        <source>1 byte</source>
        <translation>1 Byte</translation>
    </message>
    <message>
        <source>%1 bytes</source>
        <translation>%1 Bytes</translation>
    </message>
    <message>
        <source>hex %1</source>
        <translation>hex %1</translation>
    </message>
    <message>
        <source>%1 of binary data: %2</source>
        <translation>%1 Binärdaten: %2</translation>
    </message>
    <message>
        <source>%1 … %2 in all.</source>
        <translation>%1 … %2 insgesamt.</translation>
    </message>
    <message>
        <source>Sent an empty line.</source>
        <translation>Eine leere Zeile gesendet.</translation>
    </message>
    <message>
        <source>Sent: %1</source>
        <translation>Gesendet: %1</translation>
    </message>
    <message>
        <source>No reply: the device sent nothing.</source>
        <translation>Keine Antwort: Das Gerät hat nichts gesendet.</translation>
    </message>
</context>
<context>
    <name>Tap</name>
    <message>
        <source>%1 cannot be run; nothing was sent.</source>
        <translation>%1 kann nicht ausgeführt werden; es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>the check file has no steps</source>
        <translation>die Prüfdatei hat keine Schritte</translation>
    </message>
    <message>
        <source>Step %1 failed; the steps after it were not sent.</source>
        <translation>Schritt %1 ist gescheitert; die Schritte danach wurden nicht gesendet.</translation>
    </message>
    <message>
        <source>Recorded by %1 from %2 on %3: each query expects exactly the reply it got.</source>
        <translation>Aufgezeichnet von %1 an %2 am %3: Jede Abfrage erwartet genau die Antwort, die sie bekam.</translation>
    </message>
    <message>
        <source>cannot write the check file %1: %2</source>
        <translation>kann die Prüfdatei %1 nicht schreiben: %2</translation>
    </message>
</context>
<context>
    <name>Transcript</name>
    <message>
        <source>%1 %2 transcript, saved %3. Line: %4.
Bytes that are not printable Latin-1, and &quot;&lt;&quot;, are written as their code in hex: &lt;0D&gt;&lt;0A&gt; is CR LF, &lt;3C&gt; is &quot;&lt;&quot;.

</source>
        <translation>%1 %2, Protokoll, gespeichert %3. Leitung: %4.
Bytes, die kein druckbares Latin-1 sind, und „&lt;“ stehen als ihr Code in Hex: &lt;0D&gt;&lt;0A&gt; ist CR LF, &lt;3C&gt; ist „&lt;“.

</translation>
    </message>
    <message>
        <source>1 older exchange was dropped: the transcript keeps the last %1, and no more than %2 MiB of them.</source>
        <translation>1 älterer Austausch wurde verworfen: Das Protokoll behält die letzten %1, und nicht mehr als %2 MiB davon.</translation>
    </message>
    <message>
        <source>%1 older exchanges were dropped: the transcript keeps the last %2, and no more than %3 MiB of them.</source>
        <translation>%1 ältere Austausche wurden verworfen: Das Protokoll behält die letzten %2, und nicht mehr als %3 MiB davon.</translation>
    </message>
</context>
<context>
    <name>TranscriptWindow</name>
    <message>
        <source>Transcript - Sample Program</source>
        <translation>Protokoll - Sample Program</translation>
    </message>
    <message>
        <source>Transcript</source>
        <translation>Protokoll</translation>
    </message>
    <message>
        <source>&amp;Copy All</source>
        <translation>Alles &amp;kopieren</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <source>Save Transcript</source>
        <translation>Protokoll speichern</translation>
    </message>
    <message>
        <source>Text files (*.txt);;All files (*)</source>
        <translation>Textdateien (*.txt);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The transcript could not be saved to %1: %2. It is still kept here; save it elsewhere.</source>
        <translation>Das Protokoll konnte nicht unter %1 gespeichert werden: %2. Es bleibt hier erhalten; speichern Sie es an anderer Stelle.</translation>
    </message>
    <message>
        <source>Shown here: the last %1 of the %2 exchanges kept. Copy All and Save As take them all.</source>
        <translation>Hier gezeigt: die letzten %1 der %2 behaltenen Austausche. „Alles kopieren“ und „Speichern unter“ umfassen alle.</translation>
    </message>
    <message>
        <source>Save As Chec&amp;k...</source>
        <translation>Als Prü&amp;fung speichern...</translation>
    </message>
    <message>
        <source>Save As Check</source>
        <translation>Als Prüfung speichern</translation>
    </message>
    <message>
        <source>Check files (*.check);;All files (*)</source>
        <translation>Prüfdateien (*.check);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The check file could not be saved to %1: %2. The transcript is still kept here; save it elsewhere.</source>
        <translation>Die Prüfdatei konnte nicht unter %1 gespeichert werden: %2. Das Protokoll bleibt hier erhalten; speichern Sie es an anderer Stelle.</translation>
    </message>
    <message>
        <source>Saved from the transcript of Sample Program on %1: each query expects exactly the reply it got.</source>
        <translation>Aus dem Protokoll von Sample Program gespeichert am %1: Jede Abfrage erwartet genau die Antwort, die sie bekam.</translation>
    </message>
    <message>
        <source>Serial Port %1 (%2)</source>
        <translation>Schnittstelle %1 (%2)</translation>
    </message>
    <message>
        <source>Left out, it failed: %1 (%2)</source>
        <translation>Ausgelassen, es schlug fehl: %1 (%2)</translation>
    </message>
</context>
<context>
    <name>WatchLog</name>
    <message>
        <source>no reply</source>
        <translation>keine Antwort</translation>
    </message>
    <message>
        <source>late reply</source>
        <translation>späte Antwort</translation>
    </message>
    <message>
        <source>no number</source>
        <translation>keine Zahl</translation>
    </message>
    <message>
        <source>out of range</source>
        <translation>außerhalb des Bereichs</translation>
    </message>
    <message>
        <source>Nothing came within the pause.</source>
        <translation>Innerhalb der Pause kam nichts.</translation>
    </message>
    <message>
        <source>Nothing came within the pause; bytes were there when the port closed: the reply came after the pause.</source>
        <translation>Innerhalb der Pause kam nichts; beim Schließen der Schnittstelle lagen Bytes vor: Die Antwort kam nach der Pause.</translation>
    </message>
    <message>
        <source>The reply holds no number that stands as a word of its own.</source>
        <translation>Die Antwort enthält keine Zahl, die als eigenes Wort steht.</translation>
    </message>
    <message>
        <source>The reply&apos;s number is beyond what the program can hold.</source>
        <translation>Die Zahl der Antwort liegt jenseits dessen, was das Programm fassen kann.</translation>
    </message>
</context>
<context>
    <name>WatchPlot</name>
    <message>
        <source>%1 at %2</source>
        <comment>value at time</comment>
        <translation>%1 um %2</translation>
    </message>
    <message>
        <source>Pointer: %1</source>
        <translation>Zeiger: %1</translation>
    </message>
    <message>
        <source>Mark: %1; click another repeat to compare</source>
        <translation>Marke: %1; klicken Sie zum Vergleich eine weitere Wiederholung an</translation>
    </message>
    <message>
        <source>From %1 to %2: %3 s, %4</source>
        <translation>Von %1 bis %2: %3 s, %4</translation>
    </message>
    <message>
        <source>Not drawn, too large for the scale: %1 at %2</source>
        <translation>Nicht gezeichnet, zu groß für die Skala: %1 um %2</translation>
    </message>
    <message>
        <source>From %1 to %2: %3 s</source>
        <translation>Von %1 bis %2: %3 s</translation>
    </message>
</context>
<context>
    <name>WatchRows</name>
    <message>
        <source>Time</source>
        <translation>Zeit</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Wert</translation>
    </message>
    <message>
        <source>Reply</source>
        <translation>Antwort</translation>
    </message>
    <message>
        <source>Too large for the plot&apos;s scale: not drawn there.</source>
        <translation>Zu groß für die Skala des Diagramms: dort nicht gezeichnet.</translation>
    </message>
</context>
<context>
    <name>WatchText</name>
    <message>
        <source>%1 %2</source>
        <comment>value and unit</comment>
        <translation>%1 %2</translation>
    </message>
</context>
<context>
    <name>WatchWindow</name>
    <message>
        <source>&amp;Hold view</source>
        <translation>Ansicht &amp;anhalten</translation>
    </message>
    <message>
        <source>&amp;Automatic scale</source>
        <translation>A&amp;utomatische Skala</translation>
    </message>
    <message>
        <source>Watch - Sample Program</source>
        <translation>Beobachten - Sample Program</translation>
    </message>
    <message>
        <source>Interval</source>
        <translation>Abstand</translation>
    </message>
    <message>
        <source>Time span</source>
        <translation>Zeitspanne</translation>
    </message>
    <message>
        <source>Last minute</source>
        <translation>Letzte Minute</translation>
    </message>
    <message>
        <source>Last 5 minutes</source>
        <translation>Letzte 5 Minuten</translation>
    </message>
    <message>
        <source>Last 15 minutes</source>
        <translation>Letzte 15 Minuten</translation>
    </message>
    <message>
        <source>Last hour</source>
        <translation>Letzte Stunde</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Alles</translation>
    </message>
    <message>
        <source>Scale from</source>
        <translation>Skala von</translation>
    </message>
    <message>
        <source>Scale to</source>
        <translation>Skala bis</translation>
    </message>
    <message>
        <source>&amp;Save As...</source>
        <translation>&amp;Speichern unter...</translation>
    </message>
    <message>
        <source>&amp;Interval:</source>
        <translation>A&amp;bstand:</translation>
    </message>
    <message>
        <source>to</source>
        <translation>bis</translation>
    </message>
    <message>
        <source>Watching %1 on %2</source>
        <translation>Beobachtet: %1 an %2</translation>
    </message>
    <message>
        <source>S&amp;top</source>
        <translation>S&amp;toppen</translation>
    </message>
    <message>
        <source>S&amp;tart</source>
        <translation>S&amp;tarten</translation>
    </message>
    <message>
        <source>Latest: %1 at %2</source>
        <translation>Zuletzt: %1 um %2</translation>
    </message>
    <message numerus="yes">
        <source>The device has not answered since %1: %n repeats without an answer.</source>
        <translation>
            <numerusform>Das Gerät hat seit %1 nicht geantwortet: %n Wiederholung ohne Antwort.</numerusform>
            <numerusform>Das Gerät hat seit %1 nicht geantwortet: %n Wiederholungen ohne Antwort.</numerusform>
        </translation>
    </message>
    <message>
        <source>Save Watch</source>
        <translation>Beobachtung speichern</translation>
    </message>
    <message>
        <source>CSV files (*.csv);;All files (*)</source>
        <translation>CSV-Dateien (*.csv);;Alle Dateien (*)</translation>
    </message>
    <message>
        <source>The repeats could not be saved to %1: %2. They are still kept here; save them elsewhere.</source>
        <translation>Die Wiederholungen konnten nicht unter %1 gespeichert werden: %2. Sie bleiben hier erhalten; speichern Sie sie an anderer Stelle.</translation>
    </message>
    <message>
        <source>no answer within the pause</source>
        <translation>keine Antwort in der Pause</translation>
    </message>
    <message>
        <source>no number in the reply</source>
        <translation>keine Zahl in der Antwort</translation>
    </message>
    <message>
        <source>Repeats</source>
        <translation>Wiederholungen</translation>
    </message>
    <message>
        <source>Sho&amp;w:</source>
        <translation>&amp;Zeigen:</translation>
    </message>
    <message>
        <source>Latest: none yet</source>
        <translation>Zuletzt: noch nichts</translation>
    </message>
    <message>
        <source>Watch started: %1 every %2.</source>
        <translation>Beobachtung gestartet: %1 alle %2.</translation>
    </message>
    <message>
        <source>Watch stopped.</source>
        <translation>Beobachtung gestoppt.</translation>
    </message>
    <message>
        <source>The watch has recovered: %1.</source>
        <translation>Die Beobachtung geht wieder: %1.</translation>
    </message>
    <message>
        <source>No repeat has given a value yet.</source>
        <translation>Noch keine Wiederholung hat einen Wert ergeben.</translation>
    </message>
    <message>
        <source>Since then: %1.</source>
        <translation>Seitdem: %1.</translation>
    </message>
    <message numerus="yes">
        <source>The watch is failing: %n repeats without a value; the last: %1.</source>
        <translation>
            <numerusform>Die Beobachtung schlägt fehl: %n Wiederholung ohne Wert; die letzte: %1.</numerusform>
            <numerusform>Die Beobachtung schlägt fehl: %n Wiederholungen ohne Wert; die letzte: %1.</numerusform>
        </translation>
    </message>
    <message>
        <source>Click two repeats in the plot, or press Space on two rows of the table, to compare them.</source>
        <translation>Klicken Sie zwei Wiederholungen im Diagramm an oder drücken Sie die Leertaste auf zwei Zeilen der Tabelle, um sie zu vergleichen.</translation>
    </message>
</context>
<context>
    <name>Watching</name>
    <message>
        <source>Only a query can be watched: &quot;%1&quot; does not begin with &quot;?:&quot;, &quot;I:&quot; or &quot;Q:&quot;, and a watch would send it again and again. Nothing was sent.</source>
        <translation>Nur eine Abfrage lässt sich beobachten: „%1“ beginnt nicht mit „?:“, „I:“ oder „Q:“, und eine Beobachtung würde es wieder und wieder senden. Es wurde nichts gesendet.</translation>
    </message>
    <message>
        <source>Serial Port %1 (%2)</source>
        <translation>Schnittstelle %1 (%2)</translation>
    </message>
    <message>
        <source>Since %1 serial port %2 stands for %3, no longer for %4.</source>
        <translation>Seit %1 steht Schnittstelle %2 für %3, nicht mehr für %4.</translation>
    </message>
    <message>
        <source>The watch window could not be opened: the module %1 could not be loaded: %2.</source>
        <translation>Das Beobachtungsfenster ließ sich nicht öffnen: Das Modul %1 ließ sich nicht laden: %2.</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>Opens a window in which to send command lines to a device on a serial port and read its answers. sample-program-send does the same from a script.</source>
        <translation>Öffnet ein Fenster, in dem Sie Befehlszeilen an ein Gerät an einer seriellen Schnittstelle senden und seine Antworten lesen. sample-program-send tut dasselbe aus einem Skript.</translation>
    </message>
    <message>
        <source>No arguments are taken, only options: &quot;%1&quot;.</source>
        <translation>Es werden keine Argumente angenommen, nur Optionen: „%1“.</translation>
    </message>
    <message>
        <source>Try &quot;%1 --help&quot; for more.
</source>
        <translation>Mehr zeigt „%1 --help“.
</translation>
    </message>
    <message>
        <source>%1: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set.
</source>
        <translation>%1: keine Anzeige, auf der sich das Fenster öffnen ließe: Weder DISPLAY noch WAYLAND_DISPLAY ist gesetzt.
</translation>
    </message>
    <message>
        <source>it is closed</source>
        <translation>sie ist geschlossen</translation>
    </message>
    <message>
        <source>%1: cannot write to standard output: %2
</source>
        <translation>%1: kann nicht auf die Standardausgabe schreiben: %2
</translation>
    </message>
    <message>
        <source>%1: the display %2 cannot be reached: no X server answers there, or it refused this program.
</source>
        <translation>%1: Die Anzeige %2 ist nicht erreichbar: Dort antwortet kein X-Server, oder er hat dieses Programm abgewiesen.
</translation>
    </message>
    <message>
        <source>Serial Port 1 is WHAT: a device path or rfc2217://HOST:PORT.</source>
        <translation>Schnittstelle 1 ist WHAT: ein Gerätepfad oder rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>Serial Port 2 is WHAT: a device path or rfc2217://HOST:PORT.</source>
        <translation>Schnittstelle 2 ist WHAT: ein Gerätepfad oder rfc2217://HOST:PORT.</translation>
    </message>
    <message>
        <source>The device&apos;s check FILE: its commands, with their descriptions, are offered as one types in the entry, and the check window opens with it.</source>
        <translation>Die Prüfdatei FILE des Geräts: Ihre Befehle werden mit ihren Beschreibungen beim Tippen in der Eingabe angeboten, und das Prüffenster öffnet sich mit ihr.</translation>
    </message>
</context>
</TS>
