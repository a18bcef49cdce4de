-- Sample data of the reference ad server: three of our apps, their ad placements and the
-- house-ad ("Crest Picks") campaigns that promote them. The server runs this once, into a new
-- database; to start again from an edited copy, delete the database file (the embedded server
-- of the game uses a fresh in-memory copy on every run).
--
-- Network keys in the waterfalls: 'Admob', 'Unity', and 'Nuestra' for our own house ads, which
-- always has a page to show and so ends every waterfall.

-- Apps. `codigo` begins every placement id of the app; `version` is the current release (every
-- release gets the same configuration); `tiempo_entre_inter` is the gap, in seconds, between
-- interstitials once the stepped gaps below have been used up. The four `*_slots` say how many
-- placements of each kind the app's release has room for: a placement numbered past them would
-- end the app's configuration step, and the run would have no ads (the maze game has two
-- interstitials, the second for its "more apps" button).
INSERT INTO apps (id, codigo, nombre, version, plataforma, tiempo_entre_inter,
                  banner_slots, interstitial_slots, rewarded_slots, native_slots) VALUES
    (1, 'Laberinto3D',  'Laberinto 3D',     '1', 'Android', 120, 1, 2, 1, 1),
    (2, 'TorreBloques', 'Torre de Bloques', '1', 'Android', 90,  1, 1, 1, 0),
    (3, 'CarrerasMini', 'Carreras Mini',    '2', 'Android', 90,  1, 1, 1, 0);

-- Stepped gaps between interstitials, in order of use: a new player sees them rarely at first.
INSERT INTO app_tiempos (app_id, orden, segundos) VALUES
    (1, 1, 30), (1, 2, 60), (1, 3, 90),
    (2, 1, 45), (2, 2, 90),
    (3, 1, 60), (3, 2, 60), (3, 3, 120);

-- The categories an app asks house-ad campaigns for.
INSERT INTO app_categorias (app_id, orden, categoria) VALUES
    (1, 1, 'puzzle'), (1, 2, 'arcade'),
    (2, 1, 'puzzle'), (2, 2, 'casual'),
    (3, 1, 'arcade'), (3, 2, 'carreras');

-- Placements, numbered from 1 within each kind; the id sent to the app ends in "-" and that
-- number. An app must know as many placements of each kind as it is sent here.
-- The maze game: interstitial 1 between scenes, interstitial 2 for the "more apps" button.
INSERT INTO ubicaciones (app_id, tipo, numero, ancho, alto, descripcion, ignorar_tiempos) VALUES
    (1, 'banner',       1, 320,  50,   'Banner',            0),
    (1, 'interstitial', 1, 720,  1080, 'Interstitial',      0),
    (1, 'interstitial', 2, 720,  1080, 'Más apps',          1),
    (1, 'incentivado',  1, 720,  1080, 'Incentivados',      0),
    (1, 'nativo',       1, 720,  720,  'Nativos',           0),
    (2, 'banner',       1, 320,  50,   'Banner',            0),
    (2, 'interstitial', 1, 720,  1080, 'Interstitial',      0),
    (2, 'incentivado',  1, 720,  1080, 'Vida extra',        0),
    (3, 'banner',       1, 728,  90,   'Banner',            0),
    (3, 'interstitial', 1, 720,  1080, 'Entre carreras',    0),
    (3, 'incentivado',  1, 720,  1080, 'Turbo',             0);

-- Waterfalls: the networks to try, in order.
INSERT INTO ubicacion_redes (app_id, tipo, numero, orden, red) VALUES
    (1, 'banner',       1, 1, 'Admob'),   (1, 'banner',       1, 2, 'Nuestra'),
    (1, 'interstitial', 1, 1, 'Admob'),   (1, 'interstitial', 1, 2, 'Unity'),
    (1, 'interstitial', 1, 3, 'Nuestra'),
    (1, 'interstitial', 2, 1, 'Nuestra'),
    (1, 'incentivado',  1, 1, 'Admob'),   (1, 'incentivado',  1, 2, 'Unity'),
    (1, 'incentivado',  1, 3, 'Nuestra'),
    (1, 'nativo',       1, 1, 'Nuestra'),
    (2, 'banner',       1, 1, 'Admob'),   (2, 'banner',       1, 2, 'Nuestra'),
    (2, 'interstitial', 1, 1, 'Unity'),   (2, 'interstitial', 1, 2, 'Admob'),
    (2, 'interstitial', 1, 3, 'Nuestra'),
    (2, 'incentivado',  1, 1, 'Unity'),   (2, 'incentivado',  1, 2, 'Nuestra'),
    (3, 'banner',       1, 1, 'Nuestra'),
    (3, 'interstitial', 1, 1, 'Admob'),   (3, 'interstitial', 1, 2, 'Nuestra'),
    (3, 'incentivado',  1, 1, 'Admob'),   (3, 'incentivado',  1, 2, 'Unity'),
    (3, 'incentivado',  1, 3, 'Nuestra');

-- House-ad campaigns; `id_app` is the app a campaign promotes, and an app is never offered its
-- own campaigns. Targeting: no rows in campanya_paises / campanya_idiomas / campanya_categorias
-- means every country / language / app category.
-- `folder` is where the console puts a campaign's uploaded pages, under publi/campanyas/.
INSERT INTO campanyas (id, id_app, nombre, activa, folder) VALUES
    ('crest-torre-bloques', 2, 'Torre de Bloques',           1, 'torre-bloques'),
    ('crest-carreras-mini', 3, 'Carreras Mini en español',   1, 'carreras-mini'),
    ('crest-laberinto-3d',  1, 'Laberinto 3D',               1, 'laberinto-3d');

INSERT INTO campanya_categorias (campanya, categoria) VALUES
    ('crest-torre-bloques', 'puzzle'), ('crest-torre-bloques', 'casual'),
    ('crest-carreras-mini', 'arcade'), ('crest-carreras-mini', 'carreras');

-- The racing game's campaign is written in Spanish and runs where it is spoken.
INSERT INTO campanya_paises (campanya, pais) VALUES
    ('crest-carreras-mini', 'ES'), ('crest-carreras-mini', 'MX'),
    ('crest-carreras-mini', 'AR'), ('crest-carreras-mini', 'CO');
INSERT INTO campanya_idiomas (campanya, idioma) VALUES
    ('crest-carreras-mini', 'es');

-- Resources: one page each. Kinds are 'Banner', 'Interstitial', 'Nativo' and 'Incentivado'.
-- A url beginning with '/' is a page of this server's static folder and is sent as an absolute
-- address on this server.
INSERT INTO recursos (id, campanya, orden, url, tipo, plataforma) VALUES
    ('tb-banner',       'crest-torre-bloques', 1, '/publi/campanyas/torre-bloques/banner.html',      'Banner',       'Android'),
    ('tb-inter',        'crest-torre-bloques', 2, '/publi/campanyas/torre-bloques/inter.html',       'Interstitial', 'Android'),
    ('tb-nativo',       'crest-torre-bloques', 3, '/publi/campanyas/torre-bloques/nativo.html',      'Nativo',       'Android'),
    ('tb-incentivado',  'crest-torre-bloques', 4, '/publi/campanyas/torre-bloques/incentivado.html', 'Incentivado',  'Android'),
    ('tb-banner-ios',   'crest-torre-bloques', 5, '/publi/campanyas/torre-bloques/banner.html',      'Banner',       'iOS'),
    ('cm-banner',       'crest-carreras-mini', 1, '/publi/campanyas/carreras-mini/banner.html',      'Banner',       'Android'),
    ('cm-inter',        'crest-carreras-mini', 2, '/publi/campanyas/carreras-mini/inter.html',       'Interstitial', 'Android'),
    ('cm-incentivado',  'crest-carreras-mini', 3, '/publi/campanyas/carreras-mini/incentivado.html', 'Incentivado',  'Android'),
    ('l3d-banner',      'crest-laberinto-3d',  1, '/publi/campanyas/laberinto-3d/banner.html',       'Banner',       'Android'),
    ('l3d-inter',       'crest-laberinto-3d',  2, '/publi/campanyas/laberinto-3d/inter.html',        'Interstitial', 'Android'),
    ('l3d-nativo',      'crest-laberinto-3d',  3, '/publi/campanyas/laberinto-3d/nativo.html',       'Nativo',       'Android'),
    ('l3d-incentivado', 'crest-laberinto-3d',  4, '/publi/campanyas/laberinto-3d/incentivado.html',  'Incentivado',  'Android');
