"""The Python package over libswardsmith, on small scenes."""

import os
import subprocess
import tempfile
import unittest

import swardsmith


def grid(n):
    """An n x n grid of unit quads on y = 0, surfaces alternating Meadow/Rock."""
    points = [(float(x), 0.0, float(z)) for z in range(n + 1) for x in range(n + 1)]
    polygons = []
    surfaces = []
    for z in range(n):
        for x in range(n):
            a = z * (n + 1) + x
            polygons.append((a, a + n + 1, a + n + 2, a + 1))
            surfaces.append("Meadow" if (x + z) % 2 == 0 else "Rock")
    return points, polygons, surfaces


SEEDED = {"Grasses": 30, "Random seed": 9, "Segmens": 3}


class GrowTest(unittest.TestCase):
    def test_grass_with_its_uv_map_and_weights(self):
        points, polygons, surfaces = grid(2)
        result = swardsmith.grow(points, polygons, surfaces=surfaces, settings=SEEDED)
        self.assertEqual(result.blades, 30)
        self.assertFalse(result.cancelled)
        self.assertEqual(len(result.weights), result.point_count)
        self.assertEqual(len(result.uv), len(result.corners))
        self.assertEqual(set(result.surfaces), {"grass"})
        self.assertTrue(all(0.0 <= w < 1.0 for w in result.weights))
        for polygon in result.polygons:
            self.assertIn(len(polygon), (3, 4))
        again = swardsmith.grow(points, polygons, surfaces=surfaces, settings=SEEDED)
        self.assertEqual(again.points, result.points)
        self.assertEqual(again.polygons, result.polygons)

    def test_random_seed_zero_names_the_seed_that_grows_the_layout_again(self):
        points, polygons, surfaces = grid(2)
        self.assertEqual(swardsmith.grow(points, polygons, settings=SEEDED).chosen_seed, 0)
        new = swardsmith.grow(points, polygons, settings=dict(SEEDED, **{"Random seed": 0}))
        self.assertGreater(new.chosen_seed, 0)
        again = swardsmith.grow(points, polygons, settings=dict(SEEDED, **{"Random seed": new.chosen_seed}))
        self.assertEqual(again.points, new.points)

    def test_selection_and_settings_change_the_grass(self):
        points, polygons, surfaces = grid(2)
        rock = [name == "Rock" for name in surfaces]
        on_rock = swardsmith.grow(points, polygons, selected=rock, settings=SEEDED)
        everywhere = swardsmith.grow(points, polygons, settings=SEEDED)
        self.assertNotEqual(on_rock.points, everywhere.points)
        flat = swardsmith.grow(points, polygons, settings=dict(SEEDED, **{"Shape type": "Low Resoulution: -"}))
        self.assertLess(flat.point_count, everywhere.point_count)

    def test_equals_the_command_line(self):
        exe = os.environ.get("SWARDSMITH_EXE")
        if not exe:
            self.skipTest("SWARDSMITH_EXE names no command line to compare with")
        points, polygons, surfaces = grid(3)
        weights = [1.0 if p[0] < 1.5 else 0.25 for p in points]
        with tempfile.TemporaryDirectory() as directory:
            ground = os.path.join(directory, "ground.lwo")
            with swardsmith.Mesh.from_arrays(points, polygons, surfaces=surfaces,
                                             weight_maps={"Wet": weights}) as mesh:
                mesh.write(ground)
            out = os.path.join(directory, "grass.lwo")
            subprocess.run([exe, "grow", ground, "-o", out, "--grass-only", "-q",
                            "--grass-count", "40", "--random-seed", "13",
                            "--density-map", "Wet", "--select-surface", "Meadow"], check=True)
            expected = swardsmith.read_mesh(out)
        result = swardsmith.grow(points, polygons, selected=[s == "Meadow" for s in surfaces],
                                 weight_maps={"Wet": weights},
                                 settings={"Grasses": 40, "Random seed": 13, "Density map": "Wet"})
        self.assertEqual(result.polygons, expected.polygons)
        self.assertEqual(len(result.points), len(expected.points))
        for got, want in zip(result.points, expected.points):
            for a, b in zip(got, want):
                self.assertAlmostEqual(a, b, delta=1e-6)
        self.assertEqual(list(result.point_map("WGHT", "SW_thick")),
                         list(expected.point_map("WGHT", "SW_thick")))
        self.assertEqual(list(result.corner_map("TXUV", "grass")), list(expected.corner_map("TXUV", "grass")))
        expected.close()


class ErrorTest(unittest.TestCase):
    def test_errors_are_exceptions_with_their_codes(self):
        points, polygons, _ = grid(1)
        cases = [
            (dict(points=[], polygons=[]), swardsmith.NoPolygonsError, "polys"),
            (dict(points=points, polygons=polygons, settings={"Grass count": 3}),
             swardsmith.UnknownControlError, "Grass count"),
            (dict(points=points, polygons=polygons, settings={"Density map": "Wet"}),
             swardsmith.UnknownWeightMapError, "Wet"),
            (dict(points=points, polygons=polygons, settings={"Grasses": 1.5}),
             swardsmith.SettingValueError, "whole number"),
            (dict(points=points, polygons=[(0, 1, 9)]), swardsmith.SwardsmithError, "point 9"),
            (dict(points=points, polygons=polygons, selected=[True, False]),
             swardsmith.SwardsmithError, "2 flags for 1 polygons"),
        ]
        for arguments, error, mentioned in cases:
            with self.subTest(error=error.__name__, mentioned=mentioned):
                with self.assertRaises(error) as caught:
                    swardsmith.grow(**arguments)
                self.assertIn(mentioned, str(caught.exception))
                self.assertIsInstance(caught.exception, swardsmith.SwardsmithError)

    def test_a_cancelled_build_carries_the_blades_made(self):
        """Cancelled at the start of placing (no blade placed yet) or while
        making the blades: the result holds what was made, its UVs and
        weights included."""
        points, polygons, _ = grid(3)
        for phase in ("placing", "making"):
            with self.subTest(phase=phase):
                phases = []

                def progress(title, done, total):
                    if not phases or done < phases[-1]:
                        phases.append(done)
                    phases[-1] = done
                    if phase == "placing":
                        return True
                    return len(phases) == 2 and done >= 5

                with self.assertRaises(swardsmith.CancelledError) as caught:
                    swardsmith.grow(points, polygons, settings={"Grasses": 400, "Random seed": 1},
                                    progress=progress)
                partial = caught.exception.result
                self.assertTrue(partial.cancelled)
                self.assertLess(partial.blades, 400)
                self.assertEqual(partial.blades > 0, phase == "making")
                self.assertEqual(len(partial.uv), len(partial.corners))
                self.assertEqual(len(partial.weights), partial.point_count)

    def test_an_exception_in_the_progress_callback_stops_the_build_and_comes_back(self):
        points, polygons, _ = grid(2)

        def progress(title, done, total):
            raise RuntimeError("stop here")

        with self.assertRaises(RuntimeError):
            swardsmith.grow(points, polygons, settings={"Grasses": 50}, progress=progress)
        # The session was closed: a new one opens.
        self.assertEqual(swardsmith.grow(points, polygons, settings={"Grasses": 2}).blades, 2)


class SessionTest(unittest.TestCase):
    def test_panel_preview_and_presets(self):
        points, polygons, _ = grid(2)
        with tempfile.TemporaryDirectory() as shelf, swardsmith.Session(shelf=shelf) as session:
            controls = {c.name: c for c in session.controls()}
            self.assertEqual(controls["Grasses"].range[:2], (1.0, 20000.0))
            self.assertEqual(controls["Shape type"].choices[0], "Standard: M")
            self.assertEqual([g.label for g in session.groups()], ["Basic", "Advanced"])
            self.assertTrue(all(g.tab for g in session.groups()))
            self.assertEqual(len(session.rules()), 4)
            with swardsmith.Mesh.from_arrays(points, polygons) as ground:
                session.set_scene(ground)
            session.set("Preview grasses", 4)
            lines = session.preview()
            self.assertGreater(len(lines), 0)
            self.assertEqual(len(lines) % 6, 0)

            session.set("Random seed", 31)
            session.save_preset("short")
            self.assertEqual(session.presets(), ["short"])
            self.assertTrue(os.path.exists(session.preset_picture("short")))
            session.set("Random seed", 2)
            session.apply_preset("short")
            self.assertEqual(session.get("Random seed"), 31)
            with self.assertRaises(swardsmith.PresetError):
                session.save_preset("short")
            with self.assertRaises(swardsmith.BusyError):
                swardsmith.Session()


if __name__ == "__main__":
    unittest.main()
